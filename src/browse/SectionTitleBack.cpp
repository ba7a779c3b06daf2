/*
 * Ties the title bar to the back stack: when the control is enabled it pushes the bar with a
 * GoBack action, and GoBack hides the bar and opens the first configured section whose num
 * matches.
 */
#include "browse/SectionTitleBack.h"

#include "browse/NoteTask.h"
#include "host/Registration.h"
#include "shell/BackStack.h"

host::ViewObject* SectionTitleBack::Bar() const {
    return viewObject()->parent();
}

void SectionTitleBack::Awake() {
    shell::BackStack::BindBackControl(viewObject(), Bar());
}

void SectionTitleBack::OnEnable() {
    host::ViewObject* bar = Bar();
    if (!bar) return;
    // The handler holds a Ref rather than a raw this, so it does nothing once the control is gone.
    shell::BackStack::Push(bar, [self = host::Ref<SectionTitleBack>(this)] {
        if (SectionTitleBack* back = self.Get()) back->GoBack();
    });
}

void SectionTitleBack::GoBack() {
    if (host::ViewObject* bar = Bar()) bar->SetActive(false);
    for (const auto& drop : drops) {
        host::ViewObject* button = drop.Get();
        auto* menu = button ? button->GetComponent<NoteTask>() : nullptr;
        if (menu && menu->num == num) {
            menu->ShowDropOnClick(button);
            return;
        }
    }
}

namespace browse {
void RegisterSectionTitleBack() {
    host::RegisterComponent<SectionTitleBack>("SectionTitleBack", [](auto& t) {
        t.Add("num", &SectionTitleBack::num).Add("drops", &SectionTitleBack::drops);
    });
}
}  // namespace browse
