/*
 * Gives a pager its sample-book view: the base class handles the list and page arithmetic, and
 * these hooks look up the pool on each call, so without a pool the tiles are simply not requested.
 */
#include "browse/PageLinYu.h"

#include "browse/LinYuControl.h"
#include "browse/PoolRegistration.h"
#include "browse/SampleWindow.h"
#include "host/Registration.h"

void PageLinYu::ShowView() {
    browse::sample_window::Show(viewObject(), browse::sample_window::Pool::Books);
}

void PageLinYu::ClearView() {
    if (LinYuControl* pool = LinYuControl::GetInstance()) pool->UpdateImage();
}

void PageLinYu::RequestTile(const RecordPtr& record, std::int32_t position) {
    if (LinYuControl* pool = LinYuControl::GetInstance())
        pool->DownImageLingYu(browse::pager_records::Address(*record), record, position);
}

void PageLinYu::EmptyList() {
    // An empty list still shows one (empty) page.
    ShowView();
    // Both show calls come before the counter text, since showing the pager runs Init, which would
    // write "0/0" over "1/1".
    ShowControls();
    coutPage = 1;
    SetCounterText("1/1");
    UpdateImage(0);
}

namespace browse {
void RegisterPageLinYu() {
    host::RegisterComponent<PageLinYu>("PageLinYu", [](auto& t) { DescribePager(t); });
}
}  // namespace browse
