/*
 * Puts known bytes at playerInfo.dat in a temporary folder and checks what RememberedLoginFile
 * makes of them: a whole stream gives the login, while a truncated, empty or oversized one, or a
 * folder of that name, gives nothing. The fixture's Write replaces the file, and LoginStream
 * supplies the good bytes. The last test takes the path from the program's data folder instead.
 */
#include "account/NrbfReader.h"
#include "account/RememberedLoginFile.h"
#include "platform/DataFolder.h"

#include "NrbfWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Folder : public ::testing::Test {
  protected:
    void Write(const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(folder_ / "playerInfo.dat", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Must stay above folder_, which is initialised from it; members are initialised in
    // declaration order.
    test_support::TempFolder temp_{"vintorelk-nrbf"};
    fs::path folder_ = temp_.path();
};

}  // namespace

TEST_F(Folder, ReadsAndDeletesTheOldFile) {
    RememberedLoginFile file(folder_);
    EXPECT_EQ(file.Path(), folder_ / "playerInfo.dat");
    EXPECT_FALSE(file.Exists());
    EXPECT_FALSE(file.Read());
    EXPECT_TRUE(file.Delete());  // nothing to delete is fine

    Write(LoginStream("alice", "pa55word"));
    EXPECT_TRUE(file.Exists());
    const auto login = file.Read();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->name, "alice");
    EXPECT_EQ(login->password, "pa55word");

    EXPECT_TRUE(file.Delete());
    EXPECT_FALSE(file.Exists());
    EXPECT_FALSE(file.Read());
}

TEST_F(Folder, UnreadableFilesAreAbsent) {
    RememberedLoginFile file(folder_);
    auto good = LoginStream("alice", "pa55word");
    // Drops only the last byte, the End record: both strings are complete, and still nothing may
    // be returned.
    Write({good.begin(), good.end() - 1});
    EXPECT_FALSE(file.Read());
    Write({});
    EXPECT_FALSE(file.Read());
    std::vector<std::uint8_t> huge(NrbfReader::kMaxStreamBytes + 1, 0);
    Write(huge);
    EXPECT_FALSE(file.Read());
    fs::remove(folder_ / "playerInfo.dat");
    fs::create_directory(folder_ / "playerInfo.dat");
    EXPECT_FALSE(file.Exists());
    EXPECT_FALSE(file.Read());
}

TEST_F(Folder, WithoutAFolderItUsesTheDataFolder) {
    platform::DataFolder::Set(folder_ / "data");
    RememberedLoginFile file;
    EXPECT_EQ(file.Path(), folder_ / "data" / "playerInfo.dat");
    const auto bytes = LoginStream("bob", "pw");
    // Opening a stream creates no folders, so "data" must already exist by now.
    std::ofstream(file.Path(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(file.Read());
    EXPECT_EQ(file.Read()->name, "bob");
}
