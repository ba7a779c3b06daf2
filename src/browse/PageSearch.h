#pragma once
// The pagers of the search view (browse::SearchView): sample and pattern results. Each time a
// pager is shown its counter is reset and the home window's tiles are cleared. An empty result
// sets the counter to "0/0" and changes nothing else. The pattern pager writes every counter
// with the suffix "页" ("1/3页", "0/0页").
#include <cstdint>
#include <string_view>

#include "browse/Pager.h"
#include "service/JsonData.h"

namespace browse {
// What the two search pagers share: the search view and the home window's tiles.
template <class Self>
class SearchPager : public Pager<Self, JsonData::ThreeData> {
  protected:
    void Init() override;
    void ClearView() override;
    void EmptyList() override;
};
}  // namespace browse

class PageYangPinSearch : public browse::SearchPager<PageYangPinSearch> {
  protected:
    void RequestTile(const RecordPtr& record, std::int32_t position) override;
};

class PageHuaWenSearch : public browse::SearchPager<PageHuaWenSearch> {
  protected:
    void RequestTile(const RecordPtr& record, std::int32_t position) override;
    std::string_view CounterSuffix() const override { return "页"; }
};

namespace browse {
void RegisterSearchPagers();
}
