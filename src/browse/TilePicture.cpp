#include "browse/TilePicture.h"

#include <string>

#include "host/Graphics.h"

namespace browse::tile_picture {

namespace {

host::RawImage* PictureOf(const host::ViewObject* tile) {
    if (!tile) return nullptr;
    host::ViewObject* img = tile->Find("Mask/Img");
    if (!img) img = tile->FindChild("Img");
    return img ? img->GetComponent<host::RawImage>() : nullptr;
}

host::Text* StateOf(const host::ViewObject* tile) {
    host::ViewObject* state = tile ? tile->FindChild("State") : nullptr;
    return state ? state->GetComponent<host::Text>() : nullptr;
}

void Show(host::ViewObject* tile, const host::PicturePtr& picture, const char* icon) {
    if (host::RawImage* image = PictureOf(tile)) {
        image->texture = picture;
        image->color = picture ? host::Color::White() : kEmptyFill;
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
    const host::RawImage* image = PictureOf(tile);
    if (!image) return Look::None;
    if (image->texture) return Look::Shown;
    const host::Text* state = StateOf(tile);
    if (state && state->text == kBrokenIcon) return Look::Broken;
    return Look::Waiting;
}

}  // namespace browse::tile_picture
