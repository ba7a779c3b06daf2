/*
 * Joins the service base address and a relative path as they are, adding no separator, and filters
 * out paths too short to show.
 */
#include "browse/PictureAddress.h"

#include "platform/Utf8.h"

namespace browse {

std::string PictureAddress(std::string_view path) {
    std::string address = JsonData::IP;
    address += path;
    return address;
}

bool UsablePicturePath(const JsonData::String& path) {
    constexpr std::size_t kShortest = 6;
    return path && platform::utf8::Length(*path) >= kShortest;
}

}  // namespace browse
