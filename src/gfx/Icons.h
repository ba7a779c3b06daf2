#pragma once
// UI icons from the Material Icons font: a table of the names the showroom uses with their
// codepoints (as listed in the font package's codepoints file).
#include <optional>
#include <span>
#include <string_view>

namespace gfx {

struct IconName {
    std::string_view name;
    char32_t codepoint;
};

// Every name of the table, in alphabetical order.
std::span<const IconName> IconNames();
// The codepoint of an icon name; nothing for an unknown name.
std::optional<char32_t> IconCodepoint(std::string_view name);

}  // namespace gfx
