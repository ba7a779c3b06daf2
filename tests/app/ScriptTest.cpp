// Parsing automation scripts: every step with its arguments, quoting, and the messages of
// malformed lines (file and line named).
#include <gtest/gtest.h>

#include "app/Script.h"

using app::ParseScript;
using app::StepKind;

TEST(Script, ParsesEveryStep) {
    const char* text =
        "# a comment\n"
        "\n"
        "click Login/Ok\n"
        "type \"Login/User Name\" \"张 三 \\\"x\\\" \\\\\"\n"
        "key Escape\n"
        "drag Cards/Scroll 0 -240.5\n"
        "wheel Cards/Scroll -3\n"
        "  wait-shown Home 12\n"
        "wait-hidden Loading\n"
        "wait-text Login/Tips \"密码错误\" 0.5\n"
        "sleep 0.25\r\n"
        "screenshot \"/tmp/a b.png\"\n"
        "dump-tree tree.json\n"
        "quit";
    std::string error;
    auto script = ParseScript(text, "s.txt", &error);
    ASSERT_TRUE(script) << error;
    const auto& s = script->steps;
    // A wrong count stops the test here, because the checks below index up to s[11].
    ASSERT_EQ(s.size(), 12u);
    EXPECT_EQ(s[0].kind, StepKind::Click);
    EXPECT_EQ(s[0].path, "Login/Ok");
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[1].kind, StepKind::Type);
    EXPECT_EQ(s[1].path, "Login/User Name");
    // Two layers of escapes are undone: the compiler leaves a backslash before each quote around x
    // and two backslashes at the end, then the parser drops the escaping backslash of each pair.
    EXPECT_EQ(s[1].text, "张 三 \"x\" \\");
    EXPECT_EQ(s[2].key, host::Key::Escape);
    EXPECT_FLOAT_EQ(s[3].dx, 0);
    EXPECT_FLOAT_EQ(s[3].dy, -240.5f);
    EXPECT_FLOAT_EQ(s[4].amount, -3);
    EXPECT_EQ(s[5].kind, StepKind::WaitShown);
    EXPECT_DOUBLE_EQ(s[5].seconds, 12);
    // source keeps the line's text without its two leading blanks.
    EXPECT_EQ(s[5].source, "wait-shown Home 12");
    // This line gives no SECONDS, so the step takes kDefaultWait; the next step's 0.5 replaces it.
    EXPECT_DOUBLE_EQ(s[6].seconds, app::kDefaultWait);
    EXPECT_EQ(s[7].text, "密码错误");
    EXPECT_DOUBLE_EQ(s[7].seconds, 0.5);
    EXPECT_DOUBLE_EQ(s[8].seconds, 0.25);
    EXPECT_EQ(s[9].path, "/tmp/a b.png");
    EXPECT_EQ(s[10].kind, StepKind::DumpTree);
    EXPECT_EQ(s[11].kind, StepKind::Quit);
    EXPECT_EQ(s[11].line, 14);
}

TEST(Script, MalformedLinesNameFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"click A\nfly B", "s.txt:2: unknown step \"fly\""},
        {"click", "s.txt:1: expected \"click PATH\""},
        {"click A B", "s.txt:1: expected \"click PATH\""},
        {"type A", "s.txt:1: expected \"type PATH TEXT\""},
        {"\n\nkey Space",
         "s.txt:3: unknown key \"Space\" (Escape, Home, Enter, Backspace, Delete, Left, Right, "
         "Tab)"},
        {"drag A 1 x", "s.txt:1: DY must be a number, found \"x\""},
        {"wheel A 1e999", "s.txt:1: AMOUNT must be a number, found \"1e999\""},
        {"wait-text A \"open", "s.txt:1: unterminated quote"},
        {"wait-text A \"b\"c", "s.txt:1: a space must follow a closing quote"},
        {"type A \"x\\n\"", "s.txt:1: only \\\" and \\\\ may follow a backslash in quotes"},
        {"wait-shown A -1", "s.txt:1: SECONDS must not be negative"},
        {"wait-hidden A soon", "s.txt:1: SECONDS must be a number, found \"soon\""},
        {"sleep", "s.txt:1: expected \"sleep SECONDS\""},
        {"screenshot \"\"", "s.txt:1: the file name is empty"},
        {"quit now", "s.txt:1: expected \"quit\""},
    };
    for (const auto& c : cases) {
        // A fresh string for each row keeps an earlier message from satisfying a later comparison.
        std::string error;
        EXPECT_FALSE(ParseScript(c.text, "s.txt", &error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
}

TEST(Script, EmptyAndCommentOnlyScriptsHaveNoSteps) {
    std::string error;
    // The third text indents its second #, which must still start a comment.
    for (const char* text : {"", "\n\n", "# only\n   # comments\n"}) {
        auto s = ParseScript(text, "s.txt", &error);
        ASSERT_TRUE(s) << error;
        EXPECT_TRUE(s->steps.empty());
    }
}

TEST(Script, MissingFileIsAnError) {
    std::string error;
    EXPECT_FALSE(app::LoadScript("/nonexistent/script.txt", &error));
    // The message has no line number, since no line was read.
    EXPECT_EQ(error, "/nonexistent/script.txt: cannot be read");
}
