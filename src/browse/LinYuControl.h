#pragma once
// The desktop pool of 14 sample-book tiles that PageLinYu fills page after page. The tiles are
// made once, before the first frame, named "0.jpg" … "13.jpg"; a page hides them all and shows
// each picture at its position as it arrives, named with its address (the cacheData key a tap
// uses) and captioned with the book's name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "download/DownLoadManager.h"
#include "host/Object.h"
#include "host/ViewObject.h"
#include "service/JsonData.h"
#include "shell/MonoSingleton.h"

class LinYuControl : public MonoSingleton<LinYuControl> {
  public:
    static constexpr std::int32_t kTiles = 14;

    host::Ref<host::ViewObject> uiTemplate;  // configured: children "Img" and "Name"
    host::Ref<host::ViewObject> parentUi;    // configured: the tiles' container
    std::vector<host::Ref<host::ViewObject>> uiLists;
    std::int32_t step = 0;  // pictures placed since the last clear

    void Start() override;

    // Places one downloaded picture at the record's position (at most 14 between clears).
    void AddScorllImage(DownLoadManager::DownCache& record);
    // Hides every tile; pictures asked for before this are no longer placed.
    void UpdateImage();
    void DownImageLingYu(const std::string& url,
                         const std::shared_ptr<JsonData::MaterialcategoryBookModel>& book,
                         std::int32_t step);

  private:
    std::uint64_t page_ = 0;
};

namespace browse {
void RegisterLinYuControl();
}
