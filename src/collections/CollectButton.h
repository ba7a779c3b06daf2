#pragma once
// The collect toggle of one tile or button: a click adds the tile's material to the customer's
// collection or takes it out (CollectToggles), and the mark follows every change of the
// material's collect flag, wherever it was made (UIEvent::JudgetCollection).
//
// The material is the one JsonData::cacheData holds under the tile's name (its list-picture
// address). Template fields, all optional:
//   "tile": the view object whose name is the key (default: the button's parent);
//   "label": a text that reads "加入收藏" / "取消收藏" (English: "Collect" / "Uncollect");
//   "mark": an image that shows "collectedImage" or "notCollectedImage".
// The component's own view object gets a button (added when missing) whose click toggles.
#include <string>

#include "host/Component.h"
#include "host/Graphics.h"
#include "host/Object.h"
#include "host/Picture.h"
#include "host/ViewObject.h"

namespace collections {

class CollectButton : public host::Component {
  public:
    host::Ref<host::ViewObject> tile;
    host::Ref<host::Text> label;
    host::Ref<host::Image> mark;
    host::PicturePtr collectedImage;
    host::PicturePtr notCollectedImage;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The key of the material this button toggles.
    std::string Key() const;
    // Shows the material's collect state (JudgetCollection).
    void JudgetCollection();
    void OnClick();

    bool isCollection = false;  // the state the mark shows
};

void RegisterCollectButton();

}  // namespace collections
