#pragma once
// The desktop sample-book pager: pages a list of sample books in the LinYuControl pool (books
// whose cover path has at least 6 characters; each cover address enters cacheData, mapping to
// no material). The counter reads "0/0" each time the pager is shown. An empty list shows one
// empty page: "1/1" and an empty pool. Showing a page shows the book pool and this pager's
// controls in the sample window and hides the sample pool and its controls there.
#include <cstdint>

#include "browse/Pager.h"
#include "service/JsonData.h"

class PageLinYu : public browse::Pager<PageLinYu, JsonData::MaterialcategoryBookModelData> {
  protected:
    void ShowView() override;
    void ClearView() override;
    void RequestTile(const RecordPtr& record, std::int32_t position) override;
    void EmptyList() override;
};

namespace browse {
void RegisterPageLinYu();
}
