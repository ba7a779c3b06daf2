#pragma once
// The live tree as JSON for `dump-tree`: every object with its name, active flags,
// components, rectangle on screen (x, y, width, height; y up) and the text it shows. The text
// of a masked input field is masked as on screen.
#include <string>

#include "host/Scene.h"

namespace app {

std::string DumpTree(host::Scene& scene);
// Writes DumpTree to `file` (through a temporary name); the reason on failure.
std::string WriteTree(host::Scene& scene, const std::string& file);

}  // namespace app
