#pragma once
// What the desktop pagers need of each kind of record: whether a record of an answer is kept
// in the list (and, when kept, its entry in JsonData::cacheData), the address of its list
// picture and the caption of its tile.
#include <memory>
#include <string>

#include "service/JsonData.h"

namespace browse::pager_records {

// Materials (samples and patterns): kept when the picture path `ImgUrl` is usable (present,
// at least 6 characters); a kept record's address that is not yet in cacheData maps to it.
bool Keep(const std::shared_ptr<JsonData::MaterialModel>& material);
// Sample books: kept when the cover path `CoverImg` is usable; the address maps to no material.
bool Keep(const std::shared_ptr<JsonData::MaterialcategoryBookModel>& book);
// Colour cards: all kept, none entered in cacheData.
bool Keep(const std::shared_ptr<JsonData::ColorData>& card);

// JsonData::IP followed by the record's list picture path (empty path: the bare IP).
std::string Address(const JsonData::MaterialModel& material);
std::string Address(const JsonData::MaterialcategoryBookModel& book);
std::string Address(const JsonData::ColorData& card);

}  // namespace browse::pager_records
