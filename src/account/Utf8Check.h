#pragma once
// Whether bytes are well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF. Used for the texts read from the remembered-login
// files.
#include <string_view>

namespace account {

bool IsValidUtf8(std::string_view s);

}  // namespace account
