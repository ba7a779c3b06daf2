/*
 * Pages patterns in the home window's shared tiles and marks those whose download fails.
 * RequestTile notes in page_ which tile waits for which address, and Failed, subscribed from Awake
 * to OnDestroy, looks the address up there. Since other code can clear the same tiles, generation_
 * records which filling of them this pager made.
 */
#include "browse/PageHuaWen.h"

#include "account/MainWindow.h"
#include "browse/PoolRegistration.h"
#include "browse/ResultWindow.h"
#include "browse/TilePicture.h"
#include "host/Registration.h"

void TurnThePage::Awake() {
    Pager::Awake();
    failedId_ =
        DownLoadManager::failed.Add([this](const std::string& address) { Failed(address); });
}

void TurnThePage::OnDestroy() {
    DownLoadManager::failed.Remove(failedId_);
    failedId_ = 0;
    Pager::OnDestroy();
}

void TurnThePage::Init() {
    Pager::Init();
    ClearView();
}

void TurnThePage::ShowView() {
    browse::ResultWindow::ShowFor(viewObject());
}

void TurnThePage::ClearView() {
    MainWindow::UpdateImage();
    page_.Clear();
    // Read after UpdateImage, so that this pager's own clearing does not make its page look
    // outdated to Failed.
    generation_ = MainWindow::pageGeneration;
}

void TurnThePage::RequestTile(const RecordPtr& record, std::int32_t position) {
    const std::string address = browse::pager_records::Address(*record);
    // The tile is noted before the download is requested, so a failure reported during that call
    // already finds it.
    if (position >= 0 && static_cast<std::size_t>(position) < MainWindow::uiLists.size())
        page_.Wait(MainWindow::uiLists[static_cast<std::size_t>(position)].Get(),
                   static_cast<std::size_t>(position), address, record->PatternNumber.value_or(""));
    MainWindow::DownImage(address, record, position);
}

void TurnThePage::Failed(const std::string& address) {
    // The home window's tiles belong to another page since someone cleared them.
    if (generation_ != MainWindow::pageGeneration) return;
    // Several tiles may wait for one address; a tile that already shows its picture keeps it.
    for (const std::size_t position : page_.Take(address)) {
        if (position >= MainWindow::uiLists.size()) continue;
        host::ViewObject* tile = MainWindow::uiLists[position].Get();
        if (browse::tile_picture::LookOf(tile) != browse::tile_picture::Look::Shown)
            browse::tile_picture::ShowBroken(tile);
    }
}

namespace browse {
void RegisterPageHuaWen() {
    host::RegisterComponent<PageHuaWen>("PageHuaWen", [](auto& t) { DescribePager(t); });
}
}  // namespace browse
