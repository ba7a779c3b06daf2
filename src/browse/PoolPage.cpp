/*
 * Keeps, for each tile position, the address it still waits for, so a late picture reaches just
 * the tiles of the current page. Wait records an address and gives the tile its waiting look; Land
 * uses Take to find and release the positions, then shows the picture or the broken look. Clear
 * has to run before a new page is filled, or old addresses would still match.
 */
#include "browse/PoolPage.h"

#include "browse/TilePicture.h"
#include "browse/TilePlacement.h"
#include "host/Instantiate.h"

namespace browse {

void PoolPage::Clear() {
    waiting_.clear();
}

void PoolPage::Wait(host::ViewObject* tile, std::size_t position, const std::string& address,
                    const std::string& caption) {
    if (!tile) return;
    // Positions may come in any order: position 3 on an empty page grows the list to 4, and the
    // gaps stay empty, which means not waiting.
    if (waiting_.size() <= position) waiting_.resize(position + 1);
    waiting_[position] = address;
    tile->SetName(address);
    SetLabel(tile, "Name", caption);
    tile_picture::ShowWaiting(tile);
    tile->SetActive(true);
}

std::vector<std::size_t> PoolPage::Take(const std::string& address) {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
        if (waiting_[i].empty() || waiting_[i] != address) continue;
        positions.push_back(i);
        waiting_[i].clear();
    }
    return positions;
}

std::size_t PoolPage::Land(const std::vector<host::Ref<host::ViewObject>>& tiles,
                           const std::string& address, const host::PicturePtr& picture) {
    std::size_t changed = 0;
    for (const std::size_t position : Take(address)) {
        // Take has already released the position, so one without a live tile is dropped and not
        // counted.
        host::ViewObject* tile = position < tiles.size() ? tiles[position].Get() : nullptr;
        if (!tile) continue;
        if (picture) {
            tile_picture::ShowPicture(tile, picture);
        } else {
            tile_picture::ShowBroken(tile);
        }
        tile->SetActive(true);
        ++changed;
    }
    return changed;
}

std::vector<host::Ref<host::ViewObject>> MakePoolTiles(host::ViewObject* tileTemplate,
                                                       host::ViewObject* parent, int count) {
    std::vector<host::Ref<host::ViewObject>> tiles;
    if (!tileTemplate || !parent) return tiles;
    for (int i = 0; i < count; ++i) {
        host::ViewObject* tile = host::Instantiate(tileTemplate, parent);
        if (!tile) break;
        tile->SetName(std::to_string(i) + ".jpg");
        tile->SetLocalScale({1, 1, 1});
        tile->SetActive(false);
        tiles.emplace_back(tile);
    }
    return tiles;
}

}  // namespace browse
