#pragma once
// The live tree as JSON for `dump-tree`: every object with its name, active flags,
// components, rectangle on screen (x, y, width, height; y up) and the text it shows. The text
// of a masked input field is masked as on screen.
#include <optional>
#include <string>

#include "host/Scene.h"

namespace app {

// The frame loop's counts: scene frames run, and frames drawn (presented, or drawn for a
// screenshot). A settled window runs frames and draws none.
struct FrameCounts {
    unsigned long long run = 0;
    unsigned long long drawn = 0;
};

// With `frames`, the document also has "frames": {"run": N, "drawn": M}.
std::string DumpTree(host::Scene& scene, const std::optional<FrameCounts>& frames = {});
// Writes DumpTree to `file` (through a temporary name); the reason on failure.
std::string WriteTree(host::Scene& scene, const std::string& file,
                      const std::optional<FrameCounts>& frames = {});

}  // namespace app
