#include "browse/PictureAddress.h"

#include "host/Utf8.h"

namespace browse {

std::string PictureAddress(std::string_view path) {
    std::string address = JsonData::IP;
    address += path;
    return address;
}

bool UsablePicturePath(const JsonData::String& path) {
    constexpr std::size_t kShortest = 6;
    return path && host::utf8::Length(*path) >= kShortest;
}

}  // namespace browse
