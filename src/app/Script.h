#pragma once
// Automation scripts (`vintorelk --script FILE`): plain text, one step a line. Blank lines and
// lines starting with '#' are ignored. Words are separated by spaces; a word with spaces is
// quoted ("...", with \" and \\ inside). See docs/automation.md.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Input.h"

namespace app {

enum class StepKind {
    Click,       // click PATH
    Type,        // type PATH TEXT
    Key,         // key NAME
    Drag,        // drag PATH DX DY
    Wheel,       // wheel PATH AMOUNT
    WaitShown,   // wait-shown PATH [SECONDS]
    WaitHidden,  // wait-hidden PATH [SECONDS]
    WaitText,    // wait-text PATH TEXT [SECONDS]
    Sleep,       // sleep SECONDS
    Screenshot,  // screenshot FILE
    DumpTree,    // dump-tree FILE
    Quit,        // quit
};

struct Step {
    StepKind kind = StepKind::Quit;
    int line = 0;        // 1-based line in the file
    std::string source;  // the line as written, trimmed (for messages)
    std::string path;    // object path, or the file of screenshot / dump-tree
    std::string text;    // type, wait-text
    host::Key key = host::Key::Other;
    float dx = 0, dy = 0;  // drag
    float amount = 0;      // wheel
    double seconds = 0;    // waits (default kDefaultWait), sleep
};

inline constexpr double kDefaultWait = 5.0;

struct Script {
    std::string file;  // name used in messages
    std::vector<Step> steps;
};

// Splits a line into words; quoted words may hold spaces and \" or \\ escapes. Nothing, with
// the reason in `error`, for an unterminated quote or a bad escape.
std::optional<std::vector<std::string>> SplitWords(std::string_view line, std::string* error);

// A word as a script writes it: quoted (with \" and \\) when it is empty or holds a space, a
// tab, a quote or a backslash. SplitWords reads it back.
std::string QuoteWord(std::string_view word);
// Words joined by single spaces, each through QuoteWord.
std::string JoinWords(const std::vector<std::string>& words);

// Parses a whole script. On failure returns nothing and sets `error` to
// "FILE:LINE: what is wrong".
std::optional<Script> ParseScript(std::string_view text, const std::string& file,
                                  std::string* error);
// Reads and parses a file.
std::optional<Script> LoadScript(const std::string& path, std::string* error);

// The key of a `key` step ("Escape", "Enter", ...); nothing for an unknown name.
std::optional<host::Key> KeyByName(std::string_view name);
// "5 s", "0.5 s".
std::string FormatSeconds(double seconds);
// "FILE:LINE: SOURCE: what" — the message of a failed step.
std::string StepFailure(const Script& script, const Step& step, const std::string& what);

}  // namespace app
