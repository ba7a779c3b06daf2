// The log file: lines reach it, the previous run's file is kept once, and both files are
// readable by the user only, whatever the umask or the mode an older file had.
#include "platform/Log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using platform::Log;

namespace {

unsigned ModeOf(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class LogFile : public ::testing::Test {
  protected:
    ~LogFile() override {
        Log::CloseFile();
        ::umask(oldMask_);
    }
    fs::path Current() const { return temp_.path() / "vintorelk.log"; }
    fs::path Previous() const { return temp_.path() / "vintorelk.log.1"; }

    test_support::LogCapture quiet_;
    test_support::TempFolder temp_;
    // A permissive umask: the file's mode must not depend on it.
    mode_t oldMask_ = ::umask(0);
};

TEST_F(LogFile, LinesGoToTheFileAndThePreviousRunIsKeptOnce) {
    for (const char* run : {"first", "second", "third"}) {
        ASSERT_TRUE(Log::OpenFile(temp_.path().string()));
        Log::Info(std::string(run) + " run");
        Log::Warning("careful");
        Log::Error("broken");
        Log::CloseFile();
    }
    EXPECT_EQ(ReadAll(Current()), "third run\nwarning: careful\nerror: broken\n");
    EXPECT_EQ(ReadAll(Previous()), "second run\nwarning: careful\nerror: broken\n");
    EXPECT_FALSE(fs::exists(temp_.path() / "vintorelk.log.2"));
}

TEST_F(LogFile, NewAndRotatedFilesAreUserOnly) {
    ASSERT_TRUE(Log::OpenFile(temp_.path().string()));
    Log::Info("line");
    EXPECT_EQ(ModeOf(Current()), 0600u);
    Log::CloseFile();
    ASSERT_TRUE(Log::OpenFile(temp_.path().string()));
    EXPECT_EQ(ModeOf(Current()), 0600u);
    EXPECT_EQ(ModeOf(Previous()), 0600u);
}

TEST_F(LogFile, FilesWithAWiderModeAreNarrowed) {
    // Files an older version left world-readable.
    for (const fs::path& p : {Current(), Previous()}) {
        std::ofstream(p) << "old\n";
        ASSERT_EQ(::chmod(p.c_str(), 0644), 0);
    }
    ASSERT_TRUE(Log::OpenFile(temp_.path().string()));
    EXPECT_EQ(ModeOf(Current()), 0600u);
    EXPECT_EQ(ModeOf(Previous()), 0600u);
    EXPECT_EQ(ReadAll(Previous()), "old\n");
}

TEST_F(LogFile, ALinkInPlaceOfTheFileIsNotFollowed) {
    // Another file of the user's that a planted link points at keeps its content and mode.
    const fs::path victim = temp_.path() / "victim";
    std::ofstream(victim) << "keep\n";
    ASSERT_EQ(::chmod(victim.c_str(), 0644), 0);
    fs::create_symlink(victim, Previous());
    ASSERT_TRUE(Log::OpenFile(temp_.path().string()));
    Log::Info("line");
    Log::CloseFile();
    EXPECT_EQ(ReadAll(victim), "keep\n");
    EXPECT_EQ(ModeOf(victim), 0644u);

    // A link at the log's own place is moved aside, not written through.
    fs::remove(Previous());
    fs::remove(Current());
    fs::create_symlink(victim, Current());
    ASSERT_TRUE(Log::OpenFile(temp_.path().string()));
    Log::Info("line");
    EXPECT_EQ(ReadAll(victim), "keep\n");
    EXPECT_TRUE(fs::is_symlink(Previous()));
    EXPECT_FALSE(fs::is_symlink(Current()));
    EXPECT_EQ(ModeOf(Current()), 0600u);
}

TEST_F(LogFile, AFolderThatCannotHoldTheFileIsReported) {
    std::ofstream(temp_.path() / "plain") << "x";
    EXPECT_FALSE(Log::OpenFile((temp_.path() / "plain").string()));
    Log::Info("still fine without a file");
}

}  // namespace
