#pragma once
// The back control of the phone title bar (the bar a category tile shows while the user is
// below a section's second level): it reopens the section menu whose first-level id is `num`
// and hides the bar. The bar is a level of the back stack while it is shown, so Escape and
// the phone's back key do the same.
#include <vector>

#include "browse/TitleBackTarget.h"
#include "host/Object.h"
#include "host/ViewObject.h"

class SectionTitleBack : public TitleBackTarget {
  public:
    // Configured: the section buttons (Phone_Btn) the control may reopen.
    std::vector<host::Ref<host::ViewObject>> drops;

    // The title bar is the control's parent.
    void Awake() override;
    void OnEnable() override;

    // Hides the title bar and reopens the section `num`; with no such section only hides it.
    void GoBack();

  private:
    host::ViewObject* Bar() const;
};

namespace browse {
void RegisterSectionTitleBack();
}
