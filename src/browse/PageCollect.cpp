/*
 * Connects three pagers to the one collections view: each pager's ClearView resets its own kind of
 * tile there, and RequestTile hands over one record at a time. The view is looked up again at each
 * call, so no pager keeps a pointer to it, and with no view attached both steps do nothing. The
 * position of a record in its page is ignored.
 */
#include "browse/PageCollect.h"

#include "account/MainWindow.h"
#include "browse/PagerViews.h"
#include "browse/PoolRegistration.h"
#include "host/Registration.h"

using browse::CollectionView;

// The base step runs first, then the home window's tiles are reset too; the other two pagers keep
// the base Init.
void PageHuaWenCollect::Init() {
    Pager::Init();
    MainWindow::UpdateImage();
}

void PageHuaWenCollect::ClearView() {
    if (CollectionView* view = CollectionView::Attached()) view->UpdateImageHuaWen();
}

void PageHuaWenCollect::RequestTile(const RecordPtr& record, std::int32_t) {
    if (CollectionView* view = CollectionView::Attached())
        view->DownImageHuaWen(browse::pager_records::Address(*record), record);
}

void PageYangPinCollect::ClearView() {
    if (CollectionView* view = CollectionView::Attached()) view->UpdateImageYangPin();
}

void PageYangPinCollect::RequestTile(const RecordPtr& record, std::int32_t) {
    if (CollectionView* view = CollectionView::Attached())
        view->DownImageYangPin(browse::pager_records::Address(*record), record);
}

void PageColorCardCollect::ClearView() {
    if (CollectionView* view = CollectionView::Attached()) view->InitColorCard();
}

// A card is passed on as the record alone, while patterns and samples also need a picture address
// read from it.
void PageColorCardCollect::RequestTile(const RecordPtr& record, std::int32_t) {
    if (CollectionView* view = CollectionView::Attached()) view->AddColorCardImageHuaWen(record);
}

namespace browse {
void RegisterCollectPagers() {
    host::RegisterComponent<PageHuaWenCollect>("PageHuaWenCollect",
                                               [](auto& t) { DescribePager(t); });
    host::RegisterComponent<PageYangPinCollect>("PageYangPinCollect",
                                                [](auto& t) { DescribePager(t); });
    host::RegisterComponent<PageColorCardCollect>("PageColorCardCollect",
                                                  [](auto& t) { DescribePager(t); });
}
}  // namespace browse
