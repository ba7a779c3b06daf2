#pragma once
// Runs the real vintorelk executable with a script and reads back what it wrote: the exit
// code, its output, dumped trees and screenshots.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TempFolder.h"

namespace app_test {

// A fresh temporary folder, removed with the object.
using TempDir = test_support::TempFolder;

struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs vintorelk with `args` (a data folder in `dir` and the test resources are added),
// with `env` set on top of the test's environment. Kills it after `timeoutSeconds`.
RunResult RunProgram(const TempDir& dir, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env = {}, int timeoutSeconds = 60);
// Writes a script file and returns its path.
std::string WriteScript(const TempDir& dir, const std::string& name, const std::string& text);

// A tree written by dump-tree.
struct Tree {
    nlohmann::json doc;
    // The node at a path of names from a root ("Canvas/Cards/Controls/Count").
    const nlohmann::json* Find(const std::string& path) const;
};
std::optional<Tree> ReadTree(const std::string& file);

struct Png {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* At(int x, int y) const {
        return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    }
};
std::optional<Png> ReadPng(const std::string& file);

// A rectangle of the tree (y up, logical pixels) in image pixels (y down).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1)
    int cx() const { return (x0 + x1) / 2; }
    int cy() const { return (y0 + y1) / 2; }
};
PixelRect ToPixels(const nlohmann::json& node, int imageHeight, float scale = 1);

}  // namespace app_test
