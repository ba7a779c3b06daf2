// The remembered login name file: round trip, replacement, and every file that must read as
// absent (bounded in bytes, plain files only, UTF-8 without NUL).
#include "account/RememberedNameFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using account::RememberedNameFile;

namespace {

// Gives each test a fresh folder. file_ starts on an empty path and is usable only after SetUp has
// pointed it at that folder.
class NameFile : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vintorelk-name-XXXXXX").string();
        // mkdtemp writes the chosen name over the XXXXXX in place, so folder_ can be taken from
        // pattern only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        file_ = RememberedNameFile(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    // Goes around RememberedNameFile::Write and its checks, so that a test can place bytes that
    // Write would refuse.
    void Put(const std::string& bytes) {
        std::ofstream(file_.Path(), std::ios::binary | std::ios::trunc) << bytes;
    }

    fs::path folder_;
    RememberedNameFile file_{fs::path()};
};

TEST_F(NameFile, WritesReplacesAndDeletesThePlainName) {
    EXPECT_EQ(file_.Path(), folder_ / "playerInfo.name");
    EXPECT_FALSE(file_.Read());
    ASSERT_TRUE(file_.Write("alice"));
    EXPECT_EQ(file_.Read(), "alice");
    ASSERT_TRUE(file_.Write("张三@例子"));
    EXPECT_EQ(file_.Read(), "张三@例子");
    struct stat st {};
    ASSERT_EQ(::stat(file_.Path().c_str(), &st), 0);
    // Masks out the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Only the file itself: no temporary file is left behind.
    std::vector<fs::path> entries(fs::directory_iterator(folder_), fs::directory_iterator{});
    EXPECT_EQ(entries, std::vector<fs::path>{file_.Path()});
    EXPECT_TRUE(file_.Delete());
    EXPECT_FALSE(file_.Read());
    EXPECT_TRUE(file_.Delete());
}

TEST_F(NameFile, RefusesNamesItCouldNotReadBack) {
    // The explicit length 3 keeps the NUL, which would otherwise end the text; ff never occurs in
    // UTF-8; the last name is one byte over the limit, while a name of exactly the limit is
    // accepted below.
    for (const std::string& bad : {std::string(), std::string("a\0b", 3), std::string("\xff\xfe"),
                                   std::string(RememberedNameFile::kMaxBytes + 1, 'a')}) {
        std::string error;
        EXPECT_FALSE(file_.Write(bad, &error)) << bad.size();
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(fs::is_empty(folder_));
    EXPECT_TRUE(file_.Write(std::string(RememberedNameFile::kMaxBytes, 'a')));
    EXPECT_EQ(file_.Read()->size(), RememberedNameFile::kMaxBytes);
}

TEST_F(NameFile, FilesThatAreNotANameReadAsAbsent) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The length 6 counts the NUL in the middle. In the last case c3 opens a two-byte character
    // whose second byte is missing.
    const Case cases[] = {{"empty", ""},
                          {"too large", std::string(RememberedNameFile::kMaxBytes + 1, 'a')},
                          {"NUL inside", std::string("bob\0pw", 6)},
                          {"not UTF-8", "bob\xc3"}};
    for (const Case& c : cases) {
        Put(c.bytes);
        EXPECT_FALSE(file_.Read()) << c.what;
    }
    fs::remove(file_.Path());
    fs::create_directory(file_.Path());
    EXPECT_FALSE(file_.Read()) << "a folder";
    fs::remove(file_.Path());
    // The target holds a name that would be valid in a plain file, so only the link itself can be
    // the reason for refusing.
    std::ofstream(folder_ / "elsewhere") << "mallory";
    fs::create_symlink(folder_ / "elsewhere", file_.Path());
    EXPECT_FALSE(file_.Read()) << "a symbolic link";
}

}  // namespace
