/*
 * Opens a sample when its tile is clicked twice in quick succession, and asks for the pictures
 * that fill the tiles. TileClicked remembers the first click and Update ages it frame by frame, so
 * the two share firstClick_ and sinceFirstClick_. DownImageYangPin may run before Start; it sets
 * filled_, which keeps Start from hiding a grid that already has a page on its way.
 */
#include "browse/YangPinControl.h"

#include "account/MainWindow.h"
#include "browse/DetailBrowser.h"
#include "browse/DisplayNames.h"
#include "browse/PoolRegistration.h"
#include "host/Registration.h"
#include "host/Time.h"
#include "shell/BackStack.h"
#include "shell/ClickBinding.h"

void YangPinControl::Start() {
    if (host::ViewObject* button = contrastBtn.Get())
        shell::BindClick(button, [this] { ContrastOnClick(); });
    for (const auto& tile : uiLists)
        if (host::ViewObject* t = tile.Get()) shell::BindClick(t, [this, t] { TileClicked(t); });
    if (!filled_) viewObject()->SetActive(false);
}

void YangPinControl::Update() {
    if (!firstClick_) return;
    sinceFirstClick_ += host::Time::deltaTime();
    // The age must pass kDoubleClickSeconds, not just reach it, before the first click is
    // forgotten; a later click then starts a new pair.
    if (sinceFirstClick_ > kDoubleClickSeconds) firstClick_.Reset();
}

void YangPinControl::TileClicked(host::ViewObject* tile) {
    // A click on another tile replaces the remembered one: clicks on A, B, B can open B, while A,
    // B, A opens nothing.
    if (firstClick_.Get() != tile) {
        firstClick_ = host::Ref<host::ViewObject>(tile);
        sinceFirstClick_ = 0;
        return;
    }
    // Forgotten before anything opens, so a third quick click counts as a first one and does not
    // open the sample again.
    firstClick_.Reset();
    // A tile waiting for its first page is named "<n>.jpg" and opens nothing.
    if (!JsonData::cacheData.contains(tile->name())) return;
    if (ImageManagerYangPin* samples = ImageManagerYangPin::GetInstance())
        samples->DownBigMap(tile->name());
}

void YangPinControl::DownImageYangPin(const std::string& url,
                                      const std::shared_ptr<JsonData::MaterialModel>& sample,
                                      std::int32_t step) {
    filled_ = true;
    Wait(step, url,
         sample ? browse::LabelFor(sample->SampleName, sample->SampleName_English) : std::string());
    MainWindow::DownImageYangPin(url, sample, step);
}

void YangPinControl::ContrastOnClick() {
    host::ViewObject* panel = contrastBg.Get();
    if (JsonData::contrastTexture.size() < 2 || !panel) return;
    panel->SetActive(true);
    shell::BackStack::Push(panel);
}

namespace browse {
void RegisterYangPinControl() {
    host::RegisterComponent<YangPinControl>("YangPinControl", [](auto& t) {
        DescribeTilePool(t);
        t.Add("contrastBtn", &YangPinControl::contrastBtn)
            .Add("contrastBg", &YangPinControl::contrastBg);
    });
}
}  // namespace browse
