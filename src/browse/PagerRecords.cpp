/*
 * Decides which answer records enter a pager's list and where their pictures are, with one
 * overload per record type so that the Pager template needs no knowledge of their fields.
 */
#include "browse/PagerRecords.h"

#include "browse/PictureAddress.h"

namespace browse::pager_records {

bool Keep(const std::shared_ptr<JsonData::MaterialModel>& material) {
    if (!material || !UsablePicturePath(material->ImgUrl)) return false;
    JsonData::cacheData.emplace(Address(*material), material);
    return true;
}

bool Keep(const std::shared_ptr<JsonData::MaterialcategoryBookModel>& book) {
    if (!book || !UsablePicturePath(book->CoverImg)) return false;
    // The null entry still occupies the address: a material kept later with the same picture does
    // not replace it.
    JsonData::cacheData.emplace(Address(*book), nullptr);
    return true;
}

bool Keep(const std::shared_ptr<JsonData::ColorData>& card) {
    return card != nullptr;
}

std::string Address(const JsonData::MaterialModel& material) {
    return PictureAddress(material.ImgUrl.value_or(""));
}

std::string Address(const JsonData::MaterialcategoryBookModel& book) {
    return PictureAddress(book.CoverImg.value_or(""));
}

// Cards are kept without a path check, so the path may really be absent here.
std::string Address(const JsonData::ColorData& card) {
    return PictureAddress(card.ColourImg.value_or(""));
}

}  // namespace browse::pager_records
