#pragma once
// Colour values as the catalogue writes them: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex,
// either case) or one of the common colour names ("red", "grey" ...).
#include <optional>
#include <string_view>

#include "host/Math.h"

namespace browse {

std::optional<host::Color> ParseHtmlColour(std::string_view text);

// The swatch shown for a colour value that does not read: a neutral mid grey.
inline constexpr host::Color kNeutralSwatch{0.5f, 0.5f, 0.5f, 1.0f};

// The colour of `text`, or the neutral swatch.
host::Color SwatchColour(std::string_view text);

}  // namespace browse
