/*
 * Pins down how DataFolder chooses its folder, creates it and turns bare names into paths inside
 * it. Path() uses the folder given to Set, or else the default built from XDG_DATA_HOME or HOME,
 * and the folder exists once it returns. Set and the environment are process-wide state, so the
 * tests put both into a known condition before calling Path().
 */
#include "platform/DataFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

using platform::DataFolder;
using test_support::ScopedEnv;
using test_support::TempFolder;
namespace fs = std::filesystem;

TEST(DataFolder, JoinRefusesNamesThatLeaveTheFolder) {
    const fs::path folder = "/data/vintorelk";
    // The NUL case needs its explicit length of 3: built from the bare literal, the string would
    // end at the NUL and become the harmless name "a".
    const std::string refused[] = {
        "", ".", "..", "../x", "a/b", "/etc/passwd", "a\\b", "..\\x", "x/", std::string("a\0b", 3),
    };
    for (const auto& name : refused) {
        const auto joined = DataFolder::JoinIn(folder, name);
        EXPECT_FALSE(joined) << "accepted: " << name;
        EXPECT_FALSE(joined.error.empty()) << name;
        EXPECT_FALSE(DataFolder::CheckName(name).empty()) << name;
    }
    // Dots are refused only when they are the whole name "." or ".."; a name that merely starts or
    // ends with them is ordinary.
    const std::string accepted[] = {"2019abc", "playerInfo.dat", "...",  "..a",
                                    "a..",     ".hidden",        "名字", "a b"};
    for (const auto& name : accepted) {
        const auto joined = DataFolder::JoinIn(folder, name);
        ASSERT_TRUE(joined) << name << ": " << joined.error;
        // Parent equal to the folder shows that the name added exactly one level.
        EXPECT_EQ(joined->parent_path(), folder) << name;
        EXPECT_EQ(joined->filename().string(), name);
    }
}

TEST(DataFolder, DefaultFollowsXdgDataHomeOrHome) {
    ScopedEnv home("HOME", "/home/someone");
    const fs::path fromHome = "/home/someone/.local/share/vintorelk";
    const struct {
        // nullopt leaves the variable unset, a separate case from set but empty.
        std::optional<std::string> xdg;
        fs::path expected;
    } cases[] = {
        {"/xdg/data", "/xdg/data/vintorelk"},
        {"relative/data", fromHome},  // not absolute: ignored
        {"", fromHome},
        {std::nullopt, fromHome},
    };
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(DataFolder::DefaultPath(), c.expected) << c.xdg.value_or("(unset)");
    }
}

TEST(DataFolder, PathCreatesTheFolderPrivateOnFirstUse) {
    TempFolder temp;
    // Not created here, so Path() has to make two levels, and both must come out 0700.
    const fs::path base = temp.path() / "xdg";
    ScopedEnv xdg("XDG_DATA_HOME", base.string());
    // Clears any earlier override, which would otherwise win over XDG_DATA_HOME.
    DataFolder::Set({});
    const fs::path folder = DataFolder::Path();
    EXPECT_EQ(folder, base / "vintorelk");
    for (const fs::path& made : {base, folder}) {
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    const auto joined = DataFolder::Join("playerInfo.dat");
    ASSERT_TRUE(joined);
    EXPECT_EQ(*joined, folder / "playerInfo.dat");
    EXPECT_FALSE(DataFolder::Join(".."));
}

TEST(DataFolder, SetOverridesTheFolderAndEmptyGoesBack) {
    TempFolder temp;
    ScopedEnv xdg("XDG_DATA_HOME", (temp.path() / "default").string());
    // Used exactly as given: no "vintorelk" is appended, unlike the default.
    const fs::path chosen = temp.path() / "chosen" / "data";
    DataFolder::Set(chosen);
    EXPECT_EQ(DataFolder::Path(), chosen);
    EXPECT_TRUE(fs::is_directory(chosen));
    DataFolder::Set({});
    EXPECT_EQ(DataFolder::Path(), temp.path() / "default" / "vintorelk");
}

TEST(DataFolder, CreateReportsWhyItFailed) {
    TempFolder temp;
    const fs::path file = temp.path() / "file";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Create returns the reason for a failure, so an empty string means success.
    EXPECT_FALSE(DataFolder::Create(file).empty());            // a file, not a folder
    EXPECT_FALSE(DataFolder::Create(file / "below").empty());  // below a file
    EXPECT_TRUE(DataFolder::Create(temp.path() / "ok").empty());
    EXPECT_TRUE(DataFolder::Create(temp.path() / "ok").empty());  // already there
}
