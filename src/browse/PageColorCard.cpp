/*
 * Passes the colour-card pager's clearing and its single records on to the attached ColorCardView;
 * without one, both steps do nothing, and a record's position in the page is not used.
 */
#include "browse/PageColorCard.h"

#include "browse/PagerViews.h"
#include "browse/PoolRegistration.h"
#include "host/Registration.h"

using browse::ColorCardView;

void PageColorCard::ClearView() {
    if (ColorCardView* view = ColorCardView::Attached()) view->Init();
}

void PageColorCard::RequestTile(const RecordPtr& record, std::int32_t) {
    if (ColorCardView* view = ColorCardView::Attached()) view->FreshScorllImageData(record);
}

namespace browse {
void RegisterPageColorCard() {
    host::RegisterComponent<PageColorCard>("PageColorCard", [](auto& t) { DescribePager(t); });
}
}  // namespace browse
