/*
 * Gives a tile's picture its look by setting two things together: the picture slot with its
 * colour, and the optional "State" text. Show does all the writing, and LookOf reads the look back
 * from the same slot and text, so both must use the same icon names.
 */
#include "browse/TilePicture.h"

#include <string>

#include "host/Graphics.h"

namespace browse::tile_picture {

PictureSlot SlotOf(const host::ViewObject* target) {
    if (!target) return {};
    // RawImage is tried first, so an object with both components uses its texture.
    if (auto* raw = target->GetComponent<host::RawImage>()) return {raw, &raw->texture};
    if (auto* image = target->GetComponent<host::Image>()) return {image, &image->picture};
    return {};
}

namespace {

using Slot = PictureSlot;

Slot PictureOf(const host::ViewObject* tile) {
    if (!tile) return {};
    host::ViewObject* img = tile->Find("Mask/Img");
    if (!img) img = tile->FindChild("Img");
    return SlotOf(img);
}

host::Text* StateOf(const host::ViewObject* tile) {
    host::ViewObject* state = tile ? tile->FindChild("State") : nullptr;
    return state ? state->GetComponent<host::Text>() : nullptr;
}

void Show(host::ViewObject* tile, const host::PicturePtr& picture, const char* icon) {
    if (const Slot slot = PictureOf(tile)) {
        *slot.picture = picture;
        // The colour goes back to white with a picture, as the grey fill set while waiting would
        // otherwise stay on it.
        slot.graphic->color = picture ? host::Color::White() : kEmptyFill;
    }
    if (host::Text* state = StateOf(tile)) {
        state->text = icon;
        state->color = kStateIcon;
        state->viewObject()->SetActive(*icon != '\0');
    }
}

}  // namespace

void ShowWaiting(host::ViewObject* tile) {
    Show(tile, nullptr, kWaitingIcon);
}

void ShowPicture(host::ViewObject* tile, const host::PicturePtr& picture) {
    if (!picture) {
        ShowBroken(tile);
        return;
    }
    Show(tile, picture, "");
}

void ShowBroken(host::ViewObject* tile) {
    Show(tile, nullptr, kBrokenIcon);
}

Look LookOf(const host::ViewObject* tile) {
    const Slot slot = PictureOf(tile);
    if (!slot) return Look::None;
    if (*slot.picture) return Look::Shown;
    const host::Text* state = StateOf(tile);
    // A tile without a "State" text reads as Waiting even after ShowBroken, since only the icon
    // tells the two apart.
    if (state && state->text == kBrokenIcon) return Look::Broken;
    return Look::Waiting;
}

}  // namespace browse::tile_picture
