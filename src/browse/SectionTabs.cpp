/*
 * Drives the tab bar from one table: the place of a tab's name in kTabs also picks its button in
 * btns and its panel in interfaces, so those lists must keep the table's order. A tap closes open
 * menus, recolours the tabs, swaps the panel and may then open a section menu.
 */
#include "browse/SectionTabs.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "browse/NoteManager.h"
#include "browse/NoteTask.h"
#include "browse/NotificationHubs.h"
#include "host/Graphics.h"
#include "host/Registration.h"
#include "service/JsonData.h"
#include "shell/ClickBinding.h"

namespace {
// What each tab selects: its section (none: the section stays) and the index of its section
// menu in `drops` (none: the tab opens no menu).
struct Tab {
    std::string_view name;
    std::optional<JsonData::MathType> section;
    std::optional<std::size_t> drop;
};
// The drop index counts just the tabs that have a menu, so it differs from the tab index: "Color"
// is tab 3 but opens drops[2].
constexpr std::array kTabs{
    Tab{"Simple", JsonData::MathType::YangPin, 0}, Tab{"Figure", JsonData::MathType::HuaWen, 1},
    Tab{"3D", std::nullopt, std::nullopt},         Tab{"Color", JsonData::MathType::Color, 2},
    Tab{"Mine", std::nullopt, std::nullopt},
};
}  // namespace

void SectionTabs::Awake() {
    for (const auto& btn : btns) {
        host::ViewObject* tab = btn.Get();
        if (!tab) continue;
        // The handler keeps its own copy of the name taken at Awake, so renaming the tab object
        // later does not change what it selects.
        shell::BindClick(tab, [this, name = tab->name()] { OnClick(name); });
    }
}

void SectionTabs::Tint(host::ViewObject* tab, host::Color colour) const {
    for (const char* part : {"Icon", "Tip"})
        if (host::ViewObject* child = tab->FindChild(part))
            if (auto* text = child->GetComponent<host::Text>()) text->color = colour;
}

void SectionTabs::OnClick(const std::string& name) {
    const auto tab =
        std::find_if(kTabs.begin(), kTabs.end(), [&](const Tab& t) { return t.name == name; });
    if (tab == kTabs.end()) return;
    if (NoteManager* manager = NoteManager::Get()) manager->HideDrop(nullptr);
    PhoneEvent::phoneSetState.Raise();

    const auto index = static_cast<std::size_t>(tab - kTabs.begin());
    for (std::size_t i = 0; i < btns.size(); ++i)
        if (host::ViewObject* b = btns[i].Get()) Tint(b, i == index ? nowColor : tipColor);
    // The panels are all hidden before one is shown, so a tab without a configured panel leaves
    // none visible.
    for (const auto& panel : interfaces)
        if (host::ViewObject* p = panel.Get()) p->SetActive(false);
    if (index < interfaces.size())
        if (host::ViewObject* p = interfaces[index].Get()) p->SetActive(true);
    if (host::ViewObject* t = title.Get()) t->SetActive(false);

    // The section changes before the menu opens, so code run by the opening sees the new value;
    // "3D" and "Mine" leave it as it was.
    if (tab->section) JsonData::mathType = *tab->section;
    if (tab->drop && *tab->drop < drops.size())
        if (host::ViewObject* drop = drops[*tab->drop].Get())
            if (auto* menu = drop->GetComponent<NoteTask>()) menu->ShowDropOnClick(drop);
}

namespace browse {
void RegisterSectionTabs() {
    host::RegisterComponent<SectionTabs>("SectionTabs", [](auto& t) {
        t.Add("btns", &SectionTabs::btns)
            .Add("interfaces", &SectionTabs::interfaces)
            .Add("drops", &SectionTabs::drops)
            .Add("title", &SectionTabs::title)
            .Add("nowColor", &SectionTabs::nowColor)
            .Add("tipColor", &SectionTabs::tipColor);
    });
}
}  // namespace browse
