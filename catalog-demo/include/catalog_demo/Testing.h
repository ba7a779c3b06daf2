// Test helper for every area's tests: a running catalog-demo on an ephemeral loopback port.
#pragma once

#include <memory>
#include <string>

#include "catalog_demo/Server.h"

namespace catalog_demo {

// Starts a server whose database is a fresh copy (in a new temporary folder, removed with the
// server) and whose files come from one seeded folder shared by all test processes of the build
// tree. The first caller seeds that folder under a file lock; later callers start in a fraction
// of a second. Aborts the test program (with a message) when the server cannot start.
// `options` may set clientIds, demoPassword, token lifetimes; bind, port, dataDir, filesDir and
// reset are chosen here.
std::unique_ptr<Server> StartTestServer(Options options = {});

// The folder shared by the test servers (holds catalog.sqlite and files/).
std::string TestSeedDir();

// For a catalog-demo process of a test: puts a fresh copy of the shared seed's database into
// `dataDir` (seeding the shared folder first when no test has yet), so that
// `catalog-demo --data dataDir --files TestFilesDir()` starts at once. False, with `error`
// set, when it cannot.
bool PrepareTestDataDir(const std::string& dataDir, std::string* error);
// The shared seed's files (pictures, videos, packages).
std::string TestFilesDir();

}  // namespace catalog_demo
