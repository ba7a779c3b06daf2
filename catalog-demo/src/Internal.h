// Pieces shared by the server, the executable and the test helper.
#pragma once

#include <string>

#include "catalog_demo/Server.h"

namespace catalog_demo {

std::string DatabasePath(const std::string& dataDir);
std::string FilesPath(const std::string& dataDir);

// Makes sure `dataDir` holds a complete seeded catalogue (wiping it first when `reset`), under an
// exclusive file lock on dataDir/.lock so that concurrent processes seed once. When `copyTo` is
// not empty, the seeded database is also copied there while the lock is held.
bool EnsureSeeded(const Options& options, const std::string& copyTo, std::string* error);

}  // namespace catalog_demo
