#pragma once
// A window of the desktop browse area that shows a paged result list (the pattern window, the
// sample window). It is created shown, so that the pagers and tile pools inside it register
// and make their tiles, and hides itself before its first frame unless `startHidden` is off
// or a pager has shown it already. A pager that shows a page shows its window, hides the
// window's empty state (`empty`, the hint shown until a list arrives) and hides the other
// result windows beside it.
#include "host/Component.h"
#include "host/Object.h"
#include "host/ViewObject.h"

namespace browse {

class ResultWindow : public host::Component {
  public:
    bool startHidden = true;            // configured
    host::Ref<host::ViewObject> empty;  // configured, optional

    void Start() override;

    // Shows the result window that holds `inside` (if any) and hides its sibling result
    // windows.
    static void ShowFor(host::ViewObject* inside);

  private:
    bool shown_ = false;
};

void RegisterResultWindow();

}  // namespace browse
