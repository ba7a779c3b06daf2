#pragma once
// The command line of vintorelk. See docs/running.md.
#include <optional>
#include <string>
#include <vector>

namespace app {

enum class LayoutChoice { Auto, Phone, Desktop };

struct Options {
    LayoutChoice layout = LayoutChoice::Auto;
    int width = 0;  // 0: the layout's default window size
    int height = 0;
    std::string dataDir;
    std::string service;
    std::string script;
    std::string resources;  // empty: found next to the program
    std::string scene;      // empty: "Scenes/Start", else the gallery
    bool headless = false;
    bool demo = false;
    bool help = false;
    bool exitAfterFirstFrame = false;
};

// Parses argv[1..]. On failure returns nothing and sets `error` to a one-line message.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);
const char* UsageText();

}  // namespace app
