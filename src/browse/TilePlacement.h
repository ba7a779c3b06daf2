#pragma once
// Placing tiles in the phone grids: pictures arrive in any order, each carrying the index of
// its entry in the answer; tiles are kept in that order among their siblings.
#include <string>
#include <string_view>
#include <vector>

#include "browse/MenuOpening.h"
#include "download/DownLoadManager.h"
#include "host/Object.h"
#include "host/Picture.h"
#include "host/ViewObject.h"

namespace browse {

struct PlacedTile {
    host::Ref<host::ViewObject> tile;
    int step = 0;
};

// Moves `tile` (already a child of its grid) before the first placed tile with a higher step,
// and records it.
void InsertByStep(host::ViewObject* tile, int step, std::vector<PlacedTile>& placed);

// The picture of the tile's child at `path` ("Mask/Img" or "1"): an Image or a RawImage.
void ShowPicture(host::ViewObject* tile, std::string_view path, const host::PicturePtr& picture);
// The text of the tile's child at `path`.
void SetLabel(host::ViewObject* tile, std::string_view path, const std::string& text);
// The text of the tile's child at `path`, or empty.
std::string LabelOf(const host::ViewObject* tile, std::string_view path);

// A category tile for a downloaded picture: a copy of `itemTemplate` under `content`, named
// with the tile key that ImgUrls gives for the picture's address, showing the picture and the
// category's name in the current language, and tied to `opening`. None when the address has
// no key (the map was refilled since then).
host::ViewObject* PlaceCategoryTile(const DownLoadManager::DownCache& record,
                                    host::ViewObject* content, host::ViewObject* itemTemplate,
                                    std::vector<PlacedTile>& placed, const MenuOpening& opening);

// Destroys every active child of `content` (but those named `*keepName`).
void DestroyActiveChildren(host::ViewObject* content, const std::string* keepName = nullptr);
// Destroys every object of the list and empties it.
void DestroyAll(std::vector<host::Ref<host::ViewObject>>& objects);

}  // namespace browse
