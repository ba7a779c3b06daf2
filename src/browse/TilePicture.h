#pragma once
// The three looks of a picture tile's picture: waiting (a neutral fill with a faint picture
// icon, from the moment the picture is asked for), shown (the picture), and broken (the same
// fill with the broken-picture icon, when the download ended without a picture). Every tile
// template of the browsing screens has a picture at "Img" or "Mask/Img" (an Image or a
// RawImage) and may
// have a "State" text in the icon font over it; a tile without "State" only changes its fill.
#include "host/Graphics.h"
#include "host/Math.h"
#include "host/Picture.h"
#include "host/ViewObject.h"

namespace browse::tile_picture {

// The fill of a picture that is not there (waiting or broken) and the colour of its icon.
inline constexpr host::Color kEmptyFill = host::Color::FromRgb(0xECEEF1);
inline constexpr host::Color kStateIcon = host::Color::FromRgb(0xC3C7CE);
inline constexpr const char* kWaitingIcon = "image";
inline constexpr const char* kBrokenIcon = "broken_image";

// The picture slot of a picture view: an Image's picture or a RawImage's texture (empty for
// an object with neither).
struct PictureSlot {
    host::Graphic* graphic = nullptr;
    host::PicturePtr* picture = nullptr;
    explicit operator bool() const { return graphic != nullptr; }
};
PictureSlot SlotOf(const host::ViewObject* target);

void ShowWaiting(host::ViewObject* tile);
void ShowPicture(host::ViewObject* tile, const host::PicturePtr& picture);
void ShowBroken(host::ViewObject* tile);

// Which look a tile has now (for tests and the automation driver's tree dump).
enum class Look { Waiting, Shown, Broken, None };
Look LookOf(const host::ViewObject* tile);

}  // namespace browse::tile_picture
