/*
 * Sends the pages of two kinds of search result to one shared view, the two pagers differing here
 * only in the download call they make. The view is looked up on every call, so a page turned while
 * none is attached requests no tiles.
 */
#include "browse/PageSearch.h"

#include "account/MainWindow.h"
#include "browse/PagerViews.h"
#include "browse/PoolRegistration.h"
#include "host/Registration.h"

using browse::SearchView;

template <class Self>
void browse::SearchPager<Self>::Init() {
    // Pager also calls Init before every page move, so the home window's tiles are cleared then
    // too.
    Pager<Self, JsonData::ThreeData>::Init();
    MainWindow::UpdateImage();
}

template <class Self>
void browse::SearchPager<Self>::ClearView() {
    if (SearchView* view = SearchView::Attached()) view->UpdateImage();
}

template <class Self>
void browse::SearchPager<Self>::EmptyList() {
    this->SetCounterText("0/0");
}

// The template's members are defined in this source file, so they are instantiated here for both
// pagers; another search pager needs its own line or its members will not link.
template class browse::SearchPager<PageYangPinSearch>;
template class browse::SearchPager<PageHuaWenSearch>;

void PageYangPinSearch::RequestTile(const RecordPtr& record, std::int32_t) {
    if (SearchView* view = SearchView::Attached())
        view->DownYangPin(browse::pager_records::Address(*record), record);
}

void PageHuaWenSearch::RequestTile(const RecordPtr& record, std::int32_t) {
    if (SearchView* view = SearchView::Attached())
        view->DownHuaWen(browse::pager_records::Address(*record), record);
}

namespace browse {
void RegisterSearchPagers() {
    host::RegisterComponent<PageYangPinSearch>("PageYangPinSearch",
                                               [](auto& t) { DescribePager(t); });
    host::RegisterComponent<PageHuaWenSearch>("PageHuaWenSearch",
                                              [](auto& t) { DescribePager(t); });
}
}  // namespace browse
