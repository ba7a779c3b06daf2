#pragma once
// What the category menu hands to the colour-card component of a colour tile: the card, its
// collection flag and id, and the collect mark of the tile's detail object. The colour-card
// browser's own tile component (with its click behaviour) derives from this.
#include <cstdint>
#include <memory>

#include "download/DownLoadManager.h"
#include "host/Component.h"
#include "host/Object.h"
#include "host/Picture.h"
#include "host/ViewObject.h"
#include "service/JsonData.h"

class ColorCardTile : public host::Component {
  public:
    // Configured.
    host::Ref<host::ViewObject> colorDetailied;  // holds "Img"/"Collect", the collect mark
    host::PicturePtr collectionCon1;             // mark: not collected
    host::PicturePtr collectionCon2;             // mark: collected

    // Set by the menu.
    std::shared_ptr<JsonData::ColorData> ColorData;
    bool isCollection = false;
    std::int32_t ColourAtlaId = 0;
    DownLoadManager::DownCachePtr record;  // the picture of a picture-only card

    // Takes the card and shows the collect mark.
    void Take(std::shared_ptr<JsonData::ColorData> card);
};

namespace browse {
void RegisterColorCardTile();
}
