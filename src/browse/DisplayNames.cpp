/*
 * Fills the shared JsonData name dictionaries and picks the label of a tile from a Chinese and
 * English pair. Insertion goes through emplace, so the first name recorded under a key stays.
 */
#include "browse/DisplayNames.h"

namespace browse {

void RecordCategoryNames(const JsonData::data& entry) {
    const std::string id = std::to_string(entry.CategoryId);
    // The id decides for all four dictionaries: a second entry with a known id adds nothing to the
    // dropdown ones either, even if its names are new.
    if (JsonData::chineseDic.contains(id)) return;
    JsonData::chineseDic.emplace(id, entry.CategoryName.value_or(""));
    JsonData::englishDic.emplace(id, entry.CategoryName_English.value_or(""));
    if (entry.CategoryName_English)
        JsonData::chineseDropdownItem.emplace(*entry.CategoryName_English,
                                              entry.CategoryName.value_or(""));
    if (entry.CategoryName)
        JsonData::englishDropdownItem.emplace(*entry.CategoryName,
                                              entry.CategoryName_English.value_or(""));
}

std::string EnglishDisplayName(const JsonData::String& chinese, const JsonData::String& english) {
    if (english) return *english;
    // With both names missing the result is just "No Data".
    return chinese.value_or("") + "No Data";
}

void RecordImageNames(const std::string& chinese, const std::string& display) {
    const std::string& first = JsonData::isChinese ? chinese : display;
    const std::string& second = JsonData::isChinese ? display : chinese;
    // Just the first direction is tested; if the second key is already taken, emplace leaves its
    // old partner in place.
    if (JsonData::ImageNames.contains(first)) return;
    JsonData::ImageNames.emplace(first, second);
    JsonData::ImageNames.emplace(second, first);
}

std::string LabelFor(const JsonData::String& chinese, const JsonData::String& english) {
    const std::string zh = chinese.value_or("");
    const std::string display = EnglishDisplayName(chinese, english);
    RecordImageNames(zh, display);
    return JsonData::isChinese ? zh : display;
}

}  // namespace browse
