#pragma once
// A desktop pool of 14 picture tiles that a pager fills page after page (YangPinControl,
// LinYuControl). The tiles are made once, when the pool is created (before its first frame),
// named "0.jpg" … "13.jpg", and then only hidden and refilled. A page shows each tile it will fill
// at once with its caption and the waiting look (PoolPage); the picture replaces that look when it
// arrives, the broken look shows when the download ends without a picture, and a picture asked for
// by an earlier page never lands on the page shown now. At most 14 pictures are placed between two
// clears.
#include <cstdint>
#include <string>
#include <vector>

#include "browse/PoolPage.h"
#include "download/DownLoadManager.h"
#include "host/Object.h"
#include "host/ViewObject.h"
#include "shell/MonoSingleton.h"

namespace browse {

template <class Self>
class TilePool : public MonoSingleton<Self> {
  public:
    static constexpr std::int32_t kTiles = 14;

    host::Ref<host::ViewObject> uiTemplate;  // configured: children "Img" (with "State") and "Name"
    host::Ref<host::ViewObject> parentUi;    // configured: the tiles' container
    std::vector<host::Ref<host::ViewObject>> uiLists;
    std::int32_t step = 0;  // pictures placed since the last clear

    void Awake() override {
        MonoSingleton<Self>::Awake();
        MakeTiles();
        failedId_ = DownLoadManager::failed.Add(
            [this](const std::string& address) { page_.Land(uiLists, address, nullptr); });
    }
    void OnDestroy() override {
        DownLoadManager::failed.Remove(failedId_);
        failedId_ = 0;
        MonoSingleton<Self>::OnDestroy();
    }

    // Places one downloaded picture on the tiles of the page shown that wait for its address.
    void AddScorllImage(DownLoadManager::DownCache& record) {
        if (step > kTiles - 1) return;
        step += static_cast<std::int32_t>(page_.Land(uiLists, record.url, record.tx));
    }
    // Hides every tile; pictures asked for before this are no longer placed.
    void UpdateImage() {
        MakeTiles();
        for (const auto& tile : uiLists)
            if (tile) tile->SetActive(false);
        page_.Clear();
        step = 0;
    }

  protected:
    // Position `position` of the page shown waits for `address`: its tile is shown at once
    // with `caption`. Null when the pool has no tile there.
    host::ViewObject* Wait(std::int32_t position, const std::string& address,
                           const std::string& caption) {
        MakeTiles();
        if (position < 0 || static_cast<std::size_t>(position) >= uiLists.size()) return nullptr;
        host::ViewObject* tile = uiLists[static_cast<std::size_t>(position)].Get();
        page_.Wait(tile, static_cast<std::size_t>(position), address, caption);
        return tile;
    }

  private:
    void MakeTiles() {
        if (made_ || !uiTemplate || !parentUi) return;
        made_ = true;
        uiLists = MakePoolTiles(uiTemplate.Get(), parentUi.Get(), kTiles);
    }

    PoolPage page_;
    bool made_ = false;
    host::Event<const std::string&>::Id failedId_ = 0;
};

}  // namespace browse
