/*
 * Connects a sample pager to its tile pool: for each page the base class calls ShowView, then
 * ClearView, then RequestTile once per record with positions counted from 0.
 */
#include "browse/PageYangPin.h"

#include "browse/PoolRegistration.h"
#include "browse/SampleWindow.h"
#include "browse/YangPinControl.h"
#include "host/Registration.h"

void PageYangPin::ShowView() {
    browse::sample_window::Show(viewObject(), browse::sample_window::Pool::Samples);
}

// Runs from UpdateImage, which an empty list never reaches, so the pool then keeps its earlier
// tiles.
void PageYangPin::ClearView() {
    if (YangPinControl* pool = YangPinControl::GetInstance()) pool->UpdateImage();
}

void PageYangPin::RequestTile(const RecordPtr& record, std::int32_t position) {
    if (YangPinControl* pool = YangPinControl::GetInstance())
        pool->DownImageYangPin(browse::pager_records::Address(*record), record, position);
}

namespace browse {
void RegisterPageYangPin() {
    host::RegisterComponent<PageYangPin>("PageYangPin", [](auto& t) { DescribePager(t); });
}
}  // namespace browse
