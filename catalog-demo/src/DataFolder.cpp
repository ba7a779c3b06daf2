// The data folder: the seeded database and files, seeded once under a file lock.
#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "Database.h"
#include "Internal.h"
#include "Passwords.h"
#include "Seed.h"

namespace catalog_demo {

namespace fs = std::filesystem;

std::string DatabasePath(const std::string& dataDir) {
    return (fs::path(dataDir) / "catalog.sqlite").string();
}
std::string FilesPath(const std::string& dataDir) {
    return (fs::path(dataDir) / "files").string();
}

static bool IsSeeded(const std::string& dbPath) {
    if (!fs::exists(dbPath)) return false;
    try {
        Connection c(dbPath, true);
        auto& q = c.Prepare("SELECT value FROM meta WHERE key = 'seed_version'");
        return q.Step() && q.Text(0) == std::to_string(kSeedVersion);
    } catch (const std::exception&) {
        return false;
    }
}

namespace {
class FileLock {
  public:
    explicit FileLock(const std::string& path) {
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0) {
            flock(fd_, LOCK_UN);
            close(fd_);
        }
    }
    bool ok() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};
}  // namespace

bool EnsureSeeded(const Options& options, const std::string& copyTo, std::string* error) {
    auto fail = [error](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    if (sodium_init() < 0) return fail("libsodium cannot start");
    const std::string dataDir =
        options.dataDir.empty() ? Server::DefaultDataDir() : options.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) return fail("cannot create data folder " + dataDir + ": " + ec.message());
    FileLock lock((fs::path(dataDir) / ".lock").string());
    if (!lock.ok()) return fail("cannot lock data folder " + dataDir);
    const std::string dbPath = DatabasePath(dataDir);
    const bool ownFiles = options.filesDir.empty();
    if (options.reset || !IsSeeded(dbPath) || (ownFiles && !fs::exists(FilesPath(dataDir)))) {
        if (!ownFiles && !options.reset) return fail("no seeded database in " + dataDir);
        auto log = [&options](const std::string& line) {
            if (!options.quiet) std::fprintf(stderr, "%s\n", line.c_str());
        };
        log("catalog-demo: seeding the demo catalogue in " + dataDir + " ...");
        const auto started = std::chrono::steady_clock::now();
        const fs::path work = fs::path(dataDir) / (".seeding-" + std::to_string(getpid()));
        fs::remove_all(work, ec);
        const int threads =
            options.seedThreads > 0
                ? options.seedThreads
                : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        SeedResult r;
        try {
            r = SeedCatalogue((work / "catalog.sqlite").string(), (work / "files").string(),
                              HashPassword(Server::DemoPassword(options)), threads, log);
        } catch (const std::exception& e) {
            r.ok = false;
            r.error = e.what();
        }
        if (!r.ok) {
            fs::remove_all(work, ec);
            return fail("seeding failed: " + r.error);
        }
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(dbPath + suffix, ec);
        if (ownFiles) {
            fs::remove_all(FilesPath(dataDir), ec);
            fs::rename(work / "files", FilesPath(dataDir), ec);
            if (ec) return fail("cannot move the seeded files: " + ec.message());
        }
        fs::rename(work / "catalog.sqlite", dbPath, ec);
        if (ec) return fail("cannot move the seeded database: " + ec.message());
        fs::remove_all(work, ec);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        char line[128];
        std::snprintf(line, sizeof line, "catalog-demo: seeded in %.1f s%s", seconds,
                      r.videosSkipped ? " (videos skipped)" : "");
        log(line);
    }
    if (!copyTo.empty()) {
        fs::create_directories(copyTo, ec);
        fs::copy_file(dbPath, DatabasePath(copyTo), fs::copy_options::overwrite_existing, ec);
        if (ec) return fail("cannot copy the database: " + ec.message());
    }
    return true;
}

}  // namespace catalog_demo
