#pragma once
// Picture addresses: the service base address followed by the relative path a record carries.
#include <string>
#include <string_view>

#include "service/JsonData.h"

namespace browse {

// JsonData::IP followed by `path`.
std::string PictureAddress(std::string_view path);
// A record's picture path that result lists show: present and at least 6 characters long.
bool UsablePicturePath(const JsonData::String& path);

}  // namespace browse
