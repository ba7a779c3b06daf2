/*
 * Turns icon names into codepoints with a binary search over a constant table, so a lookup
 * allocates nothing. The table holds the names with their codepoints, one function exposes it
 * whole and the other searches it. The search relies on the byte order of the names: digits come
 * before letters, and "_" before lower-case letters.
 */
#include "gfx/Icons.h"

#include <algorithm>

namespace gfx {

namespace {

// Sorted by name for binary search.
constexpr IconName kIcons[] = {
    {"3d_rotation", 0xe84d},
    {"account_circle", 0xe853},
    {"add", 0xe145},
    {"arrow_back", 0xe5c4},
    {"arrow_forward", 0xe5c8},
    {"bookmark", 0xe866},
    {"bookmark_border", 0xe867},
    {"brightness_6", 0xe3ab},
    {"broken_image", 0xe3ad},
    {"business", 0xe0af},
    {"cancel", 0xe5c9},
    {"check", 0xe5ca},
    {"chevron_left", 0xe5cb},
    {"chevron_right", 0xe5cc},
    {"close", 0xe5cd},
    {"cloud_download", 0xe2c0},
    {"collections", 0xe3b6},
    {"color_lens", 0xe3b7},
    {"compare", 0xe3b9},
    {"contrast", 0xeb37},
    {"delete", 0xe872},
    {"done", 0xe876},
    {"download", 0xf090},
    {"email", 0xe0be},
    {"error", 0xe000},
    {"exit_to_app", 0xe879},
    {"expand_less", 0xe5ce},
    {"expand_more", 0xe5cf},
    {"favorite", 0xe87d},
    {"favorite_border", 0xe87e},
    {"filter_list", 0xe152},
    {"format_paint", 0xe243},
    {"fullscreen", 0xe5d0},
    {"fullscreen_exit", 0xe5d1},
    {"grid_view", 0xe9b0},
    {"help", 0xe887},
    {"home", 0xe88a},
    {"image", 0xe3f4},
    {"info", 0xe88e},
    {"keyboard_arrow_down", 0xe313},
    {"keyboard_arrow_up", 0xe316},
    {"language", 0xe894},
    {"layers", 0xe53b},
    {"location_on", 0xe0c8},
    {"lock", 0xe897},
    {"lock_open", 0xe898},
    {"logout", 0xe9ba},
    {"menu", 0xe5d2},
    {"more_horiz", 0xe5d3},
    {"more_vert", 0xe5d4},
    {"palette", 0xe40a},
    {"pause", 0xe034},
    {"person", 0xe7fd},
    {"phone", 0xe0cd},
    {"photo", 0xe410},
    {"play_arrow", 0xe037},
    {"refresh", 0xe5d5},
    {"remove", 0xe15b},
    {"search", 0xe8b6},
    {"settings", 0xe8b8},
    {"share", 0xe80d},
    {"sort", 0xe164},
    {"star", 0xe838},
    {"star_border", 0xe83a},
    {"view_list", 0xe8ef},
    {"view_module", 0xe8f0},
    {"visibility", 0xe8f4},
    {"visibility_off", 0xe8f5},
    {"warning", 0xe002},
    {"wifi_off", 0xe648},
    {"zoom_in", 0xe8ff},
    {"zoom_out", 0xe900},
};

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run.
std::span<const IconName> IconNames() {
    return kIcons;
}

// Matching is exact and case-sensitive: "add" gives 0xe145, "Add" gives nothing.
std::optional<char32_t> IconCodepoint(std::string_view name) {
    auto it = std::lower_bound(std::begin(kIcons), std::end(kIcons), name,
                               [](const IconName& a, std::string_view n) { return a.name < n; });
    // lower_bound stops at the first name not less than the wanted one, which need not be equal:
    // "bookmarks" stops at "brightness_6" and is rejected here. "zz" runs past the end, which must
    // be tested before reading the entry.
    if (it == std::end(kIcons) || it->name != name) return std::nullopt;
    return it->codepoint;
}

}  // namespace gfx
