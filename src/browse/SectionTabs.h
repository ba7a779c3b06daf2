#pragma once
// The phone's bottom bar as the catalogue browsing needs it: each tab shows its panel and
// tints its icon and label (the others fade), closes the open section menus and, for the
// catalogue tabs, opens the panel's first section menu. "Simple" (samples), "Figure"
// (patterns) and "Color" (colour cards) open a menu; "3D" and "Mine" only show their panel.
#include <cstddef>
#include <string>
#include <vector>

#include "host/Component.h"
#include "host/Math.h"
#include "host/Object.h"
#include "host/ViewObject.h"

class SectionTabs : public host::Component {
  public:
    // Configured: the tabs (each with children "Icon" and "Tip"), the panel of each tab in
    // the same order, the first section button (a Phone_Btn) of "Simple", "Figure" and
    // "Color" in that order, and the title bar that a switch hides.
    std::vector<host::Ref<host::ViewObject>> btns;
    std::vector<host::Ref<host::ViewObject>> interfaces;
    std::vector<host::Ref<host::ViewObject>> drops;
    host::Ref<host::ViewObject> title;
    host::Color nowColor = host::Color::FromRgb(0x008FFF);
    host::Color tipColor = host::Color::FromRgb(0xA3A6AD);

    void Awake() override;

    // Switches to the tab named `name`; a name that is no tab changes nothing.
    void OnClick(const std::string& name);

  private:
    void Tint(host::ViewObject* tab, host::Color colour) const;
};

namespace browse {
void RegisterSectionTabs();
}
