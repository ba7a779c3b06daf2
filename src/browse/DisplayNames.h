#pragma once
// The shared name dictionaries that the category menu fills while it builds tiles, and the
// display names of result tiles. Entries are only ever added, never replaced.
#include <string>

#include "service/JsonData.h"

namespace browse {

// Records a category's names: category id text → Chinese / English name in chineseDic and
// englishDic (when the id is new there), then English → Chinese in chineseDropdownItem and
// Chinese → English in englishDropdownItem, each only when its key is absent and present in
// the entry.
void RecordCategoryNames(const JsonData::data& entry);

// The English display name of a pair (X, X_English): X_English when present, otherwise X
// followed directly by "No Data".
std::string EnglishDisplayName(const JsonData::String& chinese, const JsonData::String& english);

// Records the pair in ImageNames in both directions, first the current language's name as
// the key, without replacing entries.
void RecordImageNames(const std::string& chinese, const std::string& display);

// The label of a result tile in the current language (Chinese name, or the English display
// name), with the pair recorded in ImageNames.
std::string LabelFor(const JsonData::String& chinese, const JsonData::String& english);

}  // namespace browse
