/*
 * Shows whether a tile's material is in the contrast set and lets a click change that. OnClick
 * redraws nothing after a successful toggle: ContrastSet::changed calls Refresh, which reads the
 * slot again and sets badge, mark and compare control from it. A full set is the exception,
 * because no change follows; OnClick then writes the message itself.
 */
#include "collections/ContrastButton.h"

#include "collections/TileButton.h"
#include "contrast/ContrastSet.h"
#include "host/Registration.h"
#include "service/JsonData.h"

namespace collections {

using contrast::ContrastSet;

void ContrastButton::Awake() {
    OnOwnClick(viewObject(), [this] { OnClick(); });
}

void ContrastButton::OnEnable() {
    ContrastSet::changed.Add(this, &ContrastButton::Refresh);
    // The set may have changed while the button was disabled, so its state is read at once and not
    // only at the next change.
    Refresh();
}

void ContrastButton::OnDisable() {
    ContrastSet::changed.Remove(this, &ContrastButton::Refresh);
}

std::string ContrastButton::Key() const {
    return TileKey(tile, viewObject());
}

void ContrastButton::Refresh() {
    // The slot is the zero-based place in the set, negative when the material is not in it. Badge
    // and mark both follow this one value.
    const int slot = ContrastSet::SlotOf(Key());
    if (badge) {
        badge->SetActive(slot >= 0);
        if (host::ViewObject* name = badge->Find("Name"))
            if (auto* text = name->GetComponent<host::Text>()) text->text = BadgeText(slot);
    }
    if (mark) mark->picture = slot >= 0 ? onImage : offImage;
    if (compareControl) compareControl->SetActive(ContrastSet::CanCompare());
    // This also runs on enabling, so a refusal message does not outlast hiding and showing the
    // button.
    if (message) message->text.clear();
}

void ContrastButton::OnClick() {
    const std::string key = Key();
    // The key is empty when no tile is configured and there is no parent, or when the name itself
    // is empty.
    if (key.empty()) return;
    // A missing raw image only means that the material is toggled with a null picture.
    host::PicturePtr shown = picture ? picture->texture : nullptr;
    if (ContrastSet::Toggle(key, std::move(shown)) == ContrastSet::ToggleResult::Full) {
        // Nothing changed in the set; the user learns why and where to go on.
        if (compareControl) compareControl->SetActive(true);
        if (message) message->text = FullText();
    }
}

std::string ContrastButton::BadgeText(int slot) {
    // Places are shown from one: slot 0 reads "对比1" and slot 1 reads "对比2".
    return slot >= 0 ? "对比" + std::to_string(slot + 1) : std::string();
}

std::string ContrastButton::FullText() {
    return JsonData::isChinese ? "最多对比两件材料：请先移出一件"
                               : "Up to two materials can be compared: remove one first";
}

void RegisterContrastButton() {
    host::RegisterComponent<ContrastButton>("ContrastButton", [](auto& t) {
        t.Add("tile", &ContrastButton::tile)
            .Add("picture", &ContrastButton::picture)
            .Add("badge", &ContrastButton::badge)
            .Add("mark", &ContrastButton::mark)
            .Add("onImage", &ContrastButton::onImage)
            .Add("offImage", &ContrastButton::offImage)
            .Add("compareControl", &ContrastButton::compareControl)
            .Add("message", &ContrastButton::message);
    });
}

}  // namespace collections
