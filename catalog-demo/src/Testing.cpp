#include "catalog_demo/Testing.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Internal.h"

#ifndef CATALOG_DEMO_TEST_SEED_DIR
#error "CATALOG_DEMO_TEST_SEED_DIR must name the shared seed folder"
#endif

// libmicrohttpd comes as an uninstrumented shared library: ThreadSanitizer cannot see the
// synchronisation inside it and reports its own event threads against each other.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libmicrohttpd.so\n";
}

namespace catalog_demo {

namespace fs = std::filesystem;

namespace {

// A server that removes its temporary data folder when it goes.
class TestServer : public Server {
  public:
    TestServer(Options o, std::string tempDir)
        : Server(std::move(o)), tempDir_(std::move(tempDir)) {}
    ~TestServer() override;

  private:
    std::string tempDir_;
};

TestServer::~TestServer() {
    Stop();
    std::error_code ec;
    fs::remove_all(tempDir_, ec);
}

// Seeds the shared folder when needed and copies its database into `dataDir`.
bool CopySharedSeed(const Options& options, const std::string& dataDir, std::string* error) {
    Options seed = options;
    seed.dataDir = TestSeedDir();
    seed.filesDir.clear();
    seed.reset = false;
    seed.quiet = false;
    seed.demoPassword.clear();  // the shared seed always has the default password
    return EnsureSeeded(seed, dataDir, error);
}

}  // namespace

std::string TestSeedDir() {
    return CATALOG_DEMO_TEST_SEED_DIR;
}

std::string TestFilesDir() {
    return FilesPath(TestSeedDir());
}

bool PrepareTestDataDir(const std::string& dataDir, std::string* error) {
    return CopySharedSeed(Options{}, dataDir, error);
}

std::unique_ptr<Server> StartTestServer(Options options) {
    signal(SIGPIPE, SIG_IGN);
    std::string tmpl = (fs::temp_directory_path() / "catalog-demo-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::fprintf(stderr, "StartTestServer: cannot create a temporary folder\n");
        std::abort();
    }
    std::string error;
    if (!CopySharedSeed(options, tmpl, &error)) {
        std::fprintf(stderr, "StartTestServer: %s\n", error.c_str());
        std::abort();
    }
    options.bind = "127.0.0.1";
    options.port = 0;
    options.dataDir = tmpl;
    options.filesDir = FilesPath(TestSeedDir());
    options.reset = false;
    options.quiet = true;
    auto server = std::make_unique<TestServer>(options, tmpl);
    if (!server->Start(&error)) {
        std::fprintf(stderr, "StartTestServer: %s\n", error.c_str());
        std::abort();
    }
    return server;
}

}  // namespace catalog_demo
