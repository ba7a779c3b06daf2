#pragma once
// The contrast toggle of one tile or button: a click puts the tile's material into the
// contrast set or takes it out (contrast::ContrastSet), and the marks follow every change of
// the set, wherever it was made (ContrastSet::changed).
//
// The key is the tile's name (the material's list-picture address). Template fields, all
// optional:
//   "tile": the view object whose name is the key (default: the button's parent);
//   "picture": the raw image whose picture goes into the set with the material;
//   "badge": shown while the material is in the set; its child "Name" reads "对比" followed by
//            the entry's place (1 or 2), so the remaining entry becomes 1 when the other leaves;
//   "mark": an image that shows "onImage" while in the set, "offImage" otherwise;
//   "compareControl": shown while the set holds two materials (comparing needs two);
//   "message": a text that says, in words, why an add was refused (the set is full); emptied
//              by the next change of the set.
// The component's own view object gets a button (added when missing) whose click toggles.
#include <string>

#include "host/Component.h"
#include "host/Graphics.h"
#include "host/Object.h"
#include "host/Picture.h"
#include "host/ViewObject.h"

namespace collections {

class ContrastButton : public host::Component {
  public:
    host::Ref<host::ViewObject> tile;
    host::Ref<host::RawImage> picture;
    host::Ref<host::ViewObject> badge;
    host::Ref<host::Image> mark;
    host::PicturePtr onImage;
    host::PicturePtr offImage;
    host::Ref<host::ViewObject> compareControl;
    host::Ref<host::Text> message;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    std::string Key() const;
    // Shows the set's state for this tile.
    void Refresh();
    void OnClick();

    // The badge of the entry at `slot` (0 or 1): "对比1" / "对比2"; empty for -1.
    static std::string BadgeText(int slot);
    // The sentence shown when the set is full, in the interface language.
    static std::string FullText();
};

void RegisterContrastButton();

}  // namespace collections
