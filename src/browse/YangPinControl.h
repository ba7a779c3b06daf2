#pragma once
// The desktop pool of 14 sample tiles that PageYangPin and PageChangesCollection fill page
// after page (see browse::TilePool): each tile is captioned with the sample's name. The
// pictures are asked for through the home window (MainWindow::DownImageYangPin), whose
// callback hands them to AddScorllImage. Before its first frame the pool also binds
// `contrastBtn`, which opens the comparison panel `contrastBg` when the contrast set holds
// more than one sample, and hides its own view object: the sample grid shows with a list.
// Two clicks on one tile within kDoubleClickSeconds open the sample browser with the tile's
// sample (the tile is named with its picture address, its cacheData key).
#include <cstdint>
#include <memory>
#include <string>

#include "browse/TilePool.h"
#include "service/JsonData.h"

class YangPinControl : public browse::TilePool<YangPinControl> {
  public:
    host::Ref<host::ViewObject> contrastBtn;  // configured
    host::Ref<host::ViewObject> contrastBg;   // configured: the comparison panel

    static constexpr float kDoubleClickSeconds = 0.3f;

    void Start() override;
    void Update() override;
    // A click on a pool tile: the second one on the same tile in time opens the sample.
    void TileClicked(host::ViewObject* tile);

    // Shows the tile at `step` waiting for the sample's picture at `url` and asks for it.
    void DownImageYangPin(const std::string& url,
                          const std::shared_ptr<JsonData::MaterialModel>& sample,
                          std::int32_t step);
    // Opens `contrastBg` (a level of the back stack) when the contrast set holds more than
    // one sample; otherwise nothing happens.
    void ContrastOnClick();

  private:
    // A page was asked for before the first frame: the grid stays shown.
    bool filled_ = false;
    host::Ref<host::ViewObject> firstClick_;
    float sinceFirstClick_ = 0;
};

namespace browse {
void RegisterYangPinControl();
}
