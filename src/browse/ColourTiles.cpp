/*
 * Builds colour-card tiles in separate steps for the caller to combine. A tile is placed in the
 * grid first; its swatch then takes either the card's colour value or, once the download reaches
 * the callback, the card's picture. Labels and the hand-over to the tile's component form the last
 * step, which takes the download record that the picture step returns.
 */
#include "browse/ColourTiles.h"

#include "browse/ColorCardTile.h"
#include "browse/DisplayNames.h"
#include "browse/HtmlColour.h"
#include "browse/PhoneGrid.h"
#include "browse/PictureAddress.h"
#include "browse/TilePlacement.h"
#include "host/Graphics.h"
#include "host/Instantiate.h"

namespace browse {

host::ViewObject* PlaceColourTile(const ColourGrid& where, std::int32_t count,
                                  std::vector<host::Ref<host::ViewObject>>& tiles,
                                  std::int32_t& rows) {
    // On a null result `tiles` has not grown and `rows` keeps its earlier value.
    if (!where.grid || !where.tileTemplate) return nullptr;
    host::ViewObject* tile = host::Instantiate(where.tileTemplate, where.grid);
    if (!tile) return nullptr;
    tile->SetLocalScale({1, 1, 1});
    tiles.emplace_back(tile);
    tile->SetActive(true);
    rows = ApplyGrid(where.grid, count, where.tileHeight, where.phoneSpacing,
                     where.resolutionProportion);
    return tile;
}

bool AwaitsColourPicture(const std::shared_ptr<JsonData::ColorData>& card,
                         const DownLoadManager::Callback& callBack) {
    // The test is for presence, so an empty colour string still counts as a value and no picture
    // is requested. A card with neither value nor picture gives true although `callBack` will not
    // run for it.
    if (card->ColourValue) return false;
    if (card->ColourImg && !card->ColourImg->empty())
        DownLoadManager::Download(PictureAddress(*card->ColourImg), callBack, nullptr, card,
                                  nullptr, nullptr, true, 0);
    return true;
}

void ShowColourValue(host::ViewObject* tile, const std::string& value) {
    if (host::ViewObject* swatch = tile ? tile->Find("1") : nullptr)
        if (auto* image = swatch->GetComponent<host::Image>()) image->color = SwatchColour(value);
}

DownLoadManager::DownCachePtr ShowColourPicture(host::ViewObject* tile,
                                                const JsonData::ColorData& card,
                                                const DownLoadManager::DownCache& record) {
    tile->SetName(card.ColourImg.value_or(""));
    ShowPicture(tile, "1", record.tx);
    // The cached record is preferred, so the tile shares it with the cache. If the address is not
    // cached, the tile gets its own copy, because `record` is only a reference and may not outlive
    // the call.
    DownLoadManager::DownCachePtr kept = DownLoadManager::GetDownCache(record.url);
    if (!kept) kept = std::make_shared<DownLoadManager::DownCache>(record);
    return kept;
}

void CompleteColourTile(host::ViewObject* tile, const std::shared_ptr<JsonData::ColorData>& card,
                        const DownLoadManager::DownCachePtr& record) {
    SetLabel(tile, "Num", card->ColourAtlaNumber.value_or(""));
    SetLabel(tile, "Name", LabelFor(card->ColourAtlaName, card->ColourAtlaName_English));
    if (auto* colourTile = tile->GetComponent<ColorCardTile>()) {
        colourTile->record = record;
        colourTile->Take(card);
    }
}

}  // namespace browse
