// Builds the demo catalogue: the database rows and the generated files.
#pragma once

#include <functional>
#include <string>

namespace catalog_demo {

constexpr int kSeedVersion = 4;

struct SeedResult {
    bool ok = false;
    std::string error;
    bool videosSkipped = false;
};

// Creates `dbPath` (schema and rows) and the file tree under `filesDir`, both of which must not
// exist yet. `demoPasswordHash` is stored for the two demo accounts. `log` gets progress lines.
SeedResult SeedCatalogue(const std::string& dbPath, const std::string& filesDir,
                         const std::string& demoPasswordHash, int threads,
                         const std::function<void(const std::string&)>& log);

// The schema text (fixed; no outside input).
const char* SchemaSql();

}  // namespace catalog_demo
