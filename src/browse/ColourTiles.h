#pragma once
// Colour-card result tiles, shared by the phone section menus and the desktop category tree:
// a tile per card in a three-column grid, showing the card's colour (or its picture when it
// has no colour value), number and name, with the card handed to the tile's ColorCardTile.
#include <cstdint>
#include <memory>
#include <vector>

#include "download/DownLoadManager.h"
#include "host/Object.h"
#include "host/ViewObject.h"
#include "service/JsonData.h"

namespace browse {

// Where colour tiles go and how the grid grows.
struct ColourGrid {
    host::ViewObject* grid = nullptr;          // the container of the tiles
    host::ViewObject* tileTemplate = nullptr;  // children "1", "Num", "Name"
    float tileHeight = 0;                      // the row height of the grid rule
    bool phoneSpacing = false;                 // also set the phone's screen-ratio spacing
    float* resolutionProportion = nullptr;     // receives the screen ratio (phone spacing)
};

// A shown tile for the `count`-th card of the fill, appended to the grid and to `tiles`; the
// grid is then as tall as its rows (`rows` receives them). None without a grid or template.
host::ViewObject* PlaceColourTile(const ColourGrid& where, std::int32_t count,
                                  std::vector<host::Ref<host::ViewObject>>& tiles,
                                  std::int32_t& rows);
// A card without a colour value asks the picture downloader for its picture, which comes to
// `callBack` (a card with neither asks for nothing). True when the card has no colour value.
bool AwaitsColourPicture(const std::shared_ptr<JsonData::ColorData>& card,
                         const DownLoadManager::Callback& callBack);
// The swatch "1" of a card with a colour value (a neutral swatch when it does not read).
void ShowColourValue(host::ViewObject* tile, const std::string& value);
// The swatch "1" of a card without a colour value shows its downloaded picture; the tile is
// named with the card's picture path. Gives the download record the tile keeps.
DownLoadManager::DownCachePtr ShowColourPicture(host::ViewObject* tile,
                                                const JsonData::ColorData& card,
                                                const DownLoadManager::DownCache& record);
// "Num" and "Name" (current language, the pair recorded in ImageNames), and the card handed
// to the tile's ColorCardTile with `record`.
void CompleteColourTile(host::ViewObject* tile, const std::shared_ptr<JsonData::ColorData>& card,
                        const DownLoadManager::DownCachePtr& record);

}  // namespace browse
