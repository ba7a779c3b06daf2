// The real executable without a window: the command line, a script run --headless against
// the gallery with dump-tree, and the exit codes of failing steps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ProgramRunner.h"

using app_test::RunProgram;
using app_test::TempDir;
using app_test::WriteScript;

namespace fs = std::filesystem;

namespace {
// A file that can't be opened reads as an empty string, so a search that finds nothing doesn't
// prove that the file exists.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// No display at all: --headless must not need one.
const std::map<std::string, std::string> kNoDisplay{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
}  // namespace

// The output is compared as a whole, stdout and stderr together, so each error must print exactly
// its one line and nothing else. Exit code 2 is for a bad command line; scripts and scenes that
// fail give 1.
TEST(Program, CommandLineErrorsExitWithTwoAndOneLine) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "vintorelk: unknown option \"--bogus\" (see --help)\n"},
        {{"--layout", "tablet"}, "vintorelk: --layout must be phone or desktop, not \"tablet\"\n"},
        {{"--size", "12x"},
         "vintorelk: --size must be WIDTHxHEIGHT (64 to 16384 each), not \"12x\"\n"},
        {{"--script"}, "vintorelk: --script needs a value\n"},
        {{"--headless=yes"}, "vintorelk: --headless takes no value\n"},
        {{"--service", "ftp://x"},
         "vintorelk: --service must be an http:// or https:// address, not \"ftp://x\"\n"},
    };
    for (const auto& c : cases) {
        auto r = RunProgram(dir, c.args, kNoDisplay);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_EQ(r.output, c.message);
    }
    // Help is no error and exits with 0. Only one option is looked for, so the rest of the text
    // may change freely.
    auto help = RunProgram(dir, {"--help"}, kNoDisplay);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--script FILE"), std::string::npos);
}

// The steps name objects from Controls or Inputs down, while Tree::Find needs the full path from a
// root, Canvas/Cards included. The script has no quit step: reaching its end also exits with 0.
TEST(Program, HeadlessScriptClicksAndDumpsTheTree) {
    TempDir dir;
    const std::string tree = dir / "tree.json";
    // The dump comes last so that the tree holds both the click count and the typed name.
    auto script = WriteScript(dir, "s.txt",
                              "wait-shown Controls/ClickMe\n"
                              "click Controls/ClickMe\n"
                              "wait-text Controls/Count \"Clicked 点击 1\" 3\n"
                              "type Inputs/Name \"李雷 Lei\"\n"
                              "dump-tree " +
                                  tree + "\n");
    auto r = RunProgram(dir,
                        {"--headless", "--scene", "Gallery", "--layout", "desktop", "--size",
                         "1600x900", "--script", script},
                        kNoDisplay);
    // Fatal, because after a failed run there may be no tree to read; the output shows which step
    // failed.
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto t = app_test::ReadTree(tree);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->doc["screen"], nlohmann::json({1600.0, 900.0}));
    // The folder root of the gallery is gone: its canvas, world canvas and camera are roots.
    ASSERT_TRUE(t->Find("Canvas"));
    ASSERT_TRUE(t->Find("World"));
    ASSERT_TRUE(t->Find("WorldCamera"));
    const auto* count = t->Find("Canvas/Cards/Controls/Count");
    // Find returns null for a path that doesn't exist, so the pointer is checked before it is
    // used.
    ASSERT_TRUE(count);
    EXPECT_EQ((*count)["text"], "Clicked 点击 1");
    EXPECT_EQ((*t->Find("Canvas/Cards/Inputs/Name"))["text"], "李雷 Lei");
    // The password field shows nothing typed; the dropdown's list template is hidden.
    EXPECT_EQ((*t->Find("Canvas/Cards/Controls/Dropdown/Template"))["shown"], false);
    // The canvas maps 2560 x 1440 reference pixels to the 1600 x 900 window.
    EXPECT_EQ((*t->Find("Canvas"))["rect"], nlohmann::json({0.0, 0.0, 1600.0, 900.0}));
    // Index 2 is the width. The scale is 1600 / 2560 = 0.625, the same as 900 / 1440, so a card
    // 580 reference pixels wide measures 362.5.
    const auto& card = (*t->Find("Canvas/Cards/Controls"))["rect"];
    EXPECT_NEAR(card[2].get<double>(), 580 * 0.625, 0.01);
}

TEST(Program, FailingStepExitsWithOneNamingTheLine) {
    TempDir dir;
    auto script = WriteScript(dir, "script.txt",
                              "# waits for a text that never comes\n"
                              "click Controls/ClickMe\n"
                              "\n"
                              "wait-text Controls/Count \"密码错误\" 0.3\n"
                              "quit\n");
    auto r = RunProgram(dir, {"--headless", "--scene", "Gallery", "--script", script}, kNoDisplay);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find(script + ":4: wait-text Controls/Count \"密码错误\" 0.3: found "
                                     "\"Clicked 点击 1\" after 0.3 s"),
              std::string::npos)
        << r.output;
}

// The part in brackets explains why there is no window; the same step in the driver's own tests,
// without the program around it, fails without that part.
TEST(Program, HeadlessScreenshotFailsClearly) {
    TempDir dir;
    auto script = WriteScript(dir, "s.txt", "screenshot " + (dir / "a.png") + "\n");
    auto r = RunProgram(dir, {"--headless", "--scene", "Gallery", "--script", script}, kNoDisplay);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find(":1: screenshot " + (dir / "a.png") +
                            ": screenshots need a window (the program runs --headless)"),
              std::string::npos)
        << r.output;
}

// A script that doesn't parse is reported with its path, its line and the form the step should
// have.
TEST(Program, BadScriptOrSceneExitsWithOne) {
    TempDir dir;
    auto bad = WriteScript(dir, "bad.txt", "click\n");
    auto r = RunProgram(dir, {"--headless", "--script", bad}, kNoDisplay);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find(bad + ":1: expected \"click PATH\""), std::string::npos) << r.output;
    // This script is valid, so the scene name is the only thing that can fail in the second run.
    auto quit = WriteScript(dir, "q.txt", "quit\n");
    r = RunProgram(dir, {"--headless", "--scene", "NoSuchScene", "--script", quit}, kNoDisplay);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("NoSuchScene: no such template"), std::string::npos) << r.output;
}

// A password that a script types leaves no trace in the clear: not in the log file or its
// rotated copy, not in the program's output (stderr) or the failure message, not in the
// dumped tree. The log files are the user's only, also when an older one was not.
TEST(Program, APasswordTypedByAScriptIsNowhereInTheClear) {
    TempDir dir;
    // The count is in characters: 13 in ASCII and 2 Chinese ones. The same string is 19 bytes in
    // UTF-8, so a mask made by bytes would be too long.
    const std::string password = "Zebra-s3cr3t-口令";  // 15 characters
    const std::string tree = dir / "tree.json";
    // RunProgram passes this same folder as --data-dir, so the program finds the old log made
    // here.
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // program starts.
    std::ofstream(data / "vintorelk.log") << "an older run\n";
    // Sets the mode outright, so that the test doesn't depend on the umask: the old log starts out
    // readable by others.
    ASSERT_EQ(::chmod((data / "vintorelk.log").c_str(), 0644), 0);
    // The order matters. The wait with the right password proves that the field holds the real
    // text, and the dump must come before the wrong guess, which fails and ends the script.
    auto script = WriteScript(dir, "s.txt",
                              "type Inputs/Password \"" + password +
                                  "\"\n"
                                  "wait-text Inputs/Password \"" +
                                  password +
                                  "\" 3\n"
                                  "type Inputs/Name visible-name\n"
                                  "dump-tree " +
                                  tree +
                                  "\n"
                                  "wait-text Inputs/Password wrong-guess 0\n");
    auto r = RunProgram(dir, {"--headless", "--scene", "Gallery", "--script", script}, kNoDisplay);
    EXPECT_EQ(r.exitCode, 1) << r.output;  // the last step fails
    // Two lengths show here: 11 asterisks for wrong-guess and 15 for the password in the field.
    EXPECT_NE(r.output.find(script + ":5: wait-text Inputs/Password *********** 0: found \"" +
                            std::string(15, '*') + "\" after 0 s"),
              std::string::npos)
        << r.output;

    const std::string log = ReadAll(data / "vintorelk.log");
    EXPECT_NE(log.find(":1: type Inputs/Password " + std::string(15, '*')), std::string::npos)
        << log;
    // A plain field is logged as written, so the masking is not simply applied to every type step.
    EXPECT_NE(log.find(":3: type Inputs/Name visible-name"), std::string::npos) << log;
    auto t = app_test::ReadTree(tree);
    ASSERT_TRUE(t);
    EXPECT_EQ((*t->Find("Canvas/Cards/Inputs/Password"))["text"], std::string(15, '*'));

    // The tree is searched as raw file text, so a leak in any of its entries would show, not just
    // in the password node checked above.
    const std::string everything[] = {r.output, log, ReadAll(data / "vintorelk.log.1"),
                                      ReadAll(tree)};
    for (const std::string& text : everything) {
        // The password is searched in pieces, so a copy that is cut short or split is noticed too.
        for (const char* piece : {"Zebra", "s3cr3t", "口令", "wrong-guess"})
            EXPECT_EQ(text.find(piece), std::string::npos) << piece << " in:\n" << text;
    }
    // The old log must have moved here whole. This also proves that the file exists, which the
    // search above could not tell.
    EXPECT_EQ(ReadAll(data / "vintorelk.log.1"), "an older run\n");
    for (const char* file : {"vintorelk.log", "vintorelk.log.1"}) {
        struct stat st {};
        ASSERT_EQ(::stat((data / file).c_str(), &st), 0) << file;
        // The mask drops the file type bits. The rotated copy began as 0644, so its mode must have
        // been tightened and not just carried over.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
}
