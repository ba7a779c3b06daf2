#pragma once
// The pager of the colour-card view (browse::ColorCardView). Colour cards are all kept and
// none enters cacheData. The counter reads "0/0" each time the pager is shown; an empty list
// changes nothing.
#include <cstdint>

#include "browse/Pager.h"
#include "service/JsonData.h"

class PageColorCard : public browse::Pager<PageColorCard, JsonData::ColorList> {
  protected:
    void ClearView() override;
    void RequestTile(const RecordPtr& record, std::int32_t position) override;
};

namespace browse {
void RegisterPageColorCard();
}
