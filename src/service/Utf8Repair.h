#pragma once
// UTF-8 checking and repair for text that comes from outside (service answers).
#include <string>
#include <string_view>

namespace utf8 {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points above
// U+10FFFF).
bool IsValid(std::string_view text);

// `text` with every ill-formed sequence replaced by U+FFFD (one per maximal ill-formed
// subpart, as Unicode recommends); well-formed text comes back unchanged.
std::string Repair(std::string_view text);

}  // namespace utf8
