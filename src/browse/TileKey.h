#pragma once
// Category tile keys: the names of category tiles and the keys of the menu's name and picture
// maps. A key is the section's root id text, the first-level id and the category's own id,
// joined by "_" ("12_17_130"); a third-level name entry carries a fourth part ("12_17_18_60":
// root, first level, parent, category). Names are split on "_" to recover the ids.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace browse {

// Root id text, "_", first-level id, "_", category id.
std::string TileKey(std::string_view root, std::int32_t first, std::int32_t id);
// Root id text, "_", first-level id, "_", parent text, "_", category id.
std::string ThirdLevelKey(std::string_view root, std::int32_t first, std::string_view parent,
                          std::int32_t id);

// The ids of a tile name: one to four parts separated by "_", each plain decimal digits that
// fit a 32-bit integer. Anything else (an empty part, a sign, a letter, more than four parts,
// an overlong number) gives none.
std::optional<std::vector<std::int32_t>> ParseTileKey(std::string_view name);

// The last part of a key (the category id text), or the whole key without "_".
std::string_view LastKeyPart(std::string_view key);

}  // namespace browse
