#pragma once
// The pagers of the collections view (browse::CollectionView): collected patterns, samples and
// colour cards. The counter reads "0/0" each time a pager is shown (the pattern pager also
// clears the home window's tiles); an empty list changes nothing.
#include <cstdint>

#include "browse/Pager.h"
#include "service/JsonData.h"

class PageHuaWenCollect : public browse::Pager<PageHuaWenCollect, JsonData::ThreeData> {
  protected:
    void Init() override;
    void ClearView() override;
    void RequestTile(const RecordPtr& record, std::int32_t position) override;
};

class PageYangPinCollect : public browse::Pager<PageYangPinCollect, JsonData::ThreeData> {
  protected:
    void ClearView() override;
    void RequestTile(const RecordPtr& record, std::int32_t position) override;
};

class PageColorCardCollect : public browse::Pager<PageColorCardCollect, JsonData::ColorList> {
  protected:
    void ClearView() override;
    void RequestTile(const RecordPtr& record, std::int32_t position) override;
};

namespace browse {
void RegisterCollectPagers();
}
