#pragma once
// The desktop sample pager: pages a sample list in the YangPinControl pool. The counter reads
// "0/0" each time the pager is shown; an empty list changes nothing. Showing a page shows the
// sample pool and this pager's controls in the sample window and hides the sample-book pool
// and its controls there.
#include <cstdint>

#include "browse/Pager.h"
#include "service/JsonData.h"

class PageYangPin : public browse::Pager<PageYangPin, JsonData::ThreeData> {
  protected:
    void ShowView() override;
    void ClearView() override;
    void RequestTile(const RecordPtr& record, std::int32_t position) override;
};

namespace browse {
void RegisterPageYangPin();
}
