/*
 * Turns the text of an automation script into a list of checked steps, and holds the word quoting
 * and message helpers that go with it. LoadScript reads the file and hands its text to
 * ParseScript, which takes it line by line: trim, split into words, look the first word up in
 * kSteps, check the argument count, then fill a Step. Parsing stops at the first bad line and
 * returns no script at all, so a mistake near the end is reported before any step could run. The
 * functions keep no state between calls.
 */
#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace app {
namespace {

struct KeyName {
    std::string_view name;
    host::Key key;
};
// Names match exactly, case included. The "unknown key" message in ParseScript spells out this
// same list by hand, so a key added here needs adding there too.
constexpr KeyName kKeys[] = {
    {"Escape", host::Key::Escape},       {"Home", host::Key::Home},     {"Enter", host::Key::Enter},
    {"Backspace", host::Key::Backspace}, {"Delete", host::Key::Delete}, {"Left", host::Key::Left},
    {"Right", host::Key::Right},         {"Tab", host::Key::Tab},
};

// The argument counts leave out the step's own name, and `usage` is quoted to the user when the
// count is wrong.
struct Grammar {
    std::string_view name;
    StepKind kind;
    int minArgs;
    int maxArgs;
    std::string_view usage;
};
// The switch in ParseScript indexes words up to minArgs without checking, so lowering a minimum
// here needs a size check there. For example, "drag" has 3, which makes w[1] to w[3] valid.
constexpr Grammar kSteps[] = {
    {"click", StepKind::Click, 1, 1, "click PATH"},
    {"type", StepKind::Type, 2, 2, "type PATH TEXT"},
    {"key", StepKind::Key, 1, 1, "key NAME"},
    {"drag", StepKind::Drag, 3, 3, "drag PATH DX DY"},
    {"wheel", StepKind::Wheel, 2, 2, "wheel PATH AMOUNT"},
    {"wait-shown", StepKind::WaitShown, 1, 2, "wait-shown PATH [SECONDS]"},
    {"wait-hidden", StepKind::WaitHidden, 1, 2, "wait-hidden PATH [SECONDS]"},
    {"wait-text", StepKind::WaitText, 2, 3, "wait-text PATH TEXT [SECONDS]"},
    {"sleep", StepKind::Sleep, 1, 1, "sleep SECONDS"},
    {"screenshot", StepKind::Screenshot, 1, 1, "screenshot FILE"},
    {"dump-tree", StepKind::DumpTree, 1, 1, "dump-tree FILE"},
    {"quit", StepKind::Quit, 0, 0, "quit"},
};

// The result is a view into the caller's text, so it lives only as long as that text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The whole word has to be a number: "1.5" passes, "1.5s" leaves characters over and fails.
// from_chars also accepts "inf" and "nan", hence the isfinite test. On failure `*out` keeps its
// old value.
bool ParseNumber(const std::string& word, double* out) {
    double v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

}  // namespace

// A quote opens a quoted word only at the word's start; elsewhere it is an ordinary character, so
// ab"c stays as written. A pair of quotes with nothing between them gives an empty word, while a
// blank line gives an empty list.
std::optional<std::vector<std::string>> SplitWords(std::string_view line, std::string* error) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // The end test comes first, so a backslash that ends the line is reported
                    // instead of being read past.
                    if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) {
                        if (error) *error = "only \\\" and \\\\ may follow a backslash in quotes";
                        return std::nullopt;
                    }
                    c = line[i++];
                }
                word += c;
            }
            if (!closed) {
                if (error) *error = "unterminated quote";
                return std::nullopt;
            }
            // Without this, "a"b would silently become two words.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                if (error) *error = "a space must follow a closing quote";
                return std::nullopt;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The reverse of SplitWords: a"b becomes "a\"b" and splits back to the same word. An empty word
// must be quoted, or it would vanish from the line.
std::string QuoteWord(std::string_view word) {
    if (!word.empty() && word.find_first_of(" \t\r\"\\") == std::string_view::npos)
        return std::string(word);
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string JoinWords(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) {
        // An empty `out` reliably means the first word, since QuoteWord returns at least two
        // quotes even for an empty one.
        if (!out.empty()) out += ' ';
        out += QuoteWord(w);
    }
    return out;
}

std::optional<host::Key> KeyByName(std::string_view name) {
    for (const auto& k : kKeys)
        if (k.name == name) return k.key;
    return std::nullopt;
}

std::string FormatSeconds(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g s", seconds);
    return buf;
}

std::string StepFailure(const Script& script, const Step& step, const std::string& what) {
    return script.file + ":" + std::to_string(step.line) + ": " + step.source + ": " + what;
}

std::optional<Script> ParseScript(std::string_view text, const std::string& file,
                                  std::string* error) {
    Script script;
    script.file = file;
    int lineNo = 0;
    size_t pos = 0;
    // Returns nullopt so that a caller can report and leave in one statement; `lineNo` is captured
    // by reference and names the line being parsed.
    auto fail = [&](const std::string& what) {
        if (error) *error = file + ":" + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    // A last line without a newline counts too: for "a\nb" the second search finds none, `end`
    // becomes 3, the text's size, and the loop breaks after that line. Empty text gives a script
    // without steps.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = Trim(text.substr(pos, end - pos));
        ++lineNo;
        pos = end + 1;
        if (line.empty() || line.front() == '#') {
            if (end == text.size()) break;
            continue;
        }
        std::string why;
        auto words = SplitWords(line, &why);
        if (!words) return fail(why);
        const Grammar* g = nullptr;
        // Index 0 exists because the line is not empty and Trim removes the same blanks that
        // SplitWords skips.
        for (const auto& s : kSteps)
            if (s.name == (*words)[0]) g = &s;
        if (!g) return fail("unknown step \"" + (*words)[0] + "\"");
        const int args = static_cast<int>(words->size()) - 1;
        if (args < g->minArgs || args > g->maxArgs)
            return fail("expected \"" + std::string(g->usage) + "\"");
        const auto& w = *words;
        Step step;
        step.kind = g->kind;
        step.line = lineNo;
        step.source = std::string(line);
        // Stays in force when a wait step leaves out its optional SECONDS.
        step.seconds = kDefaultWait;
        // Puts its message in `why` for the caller to pass to fail. The index must already be
        // covered by the argument count.
        auto number = [&](size_t index, const char* what, double* out) {
            if (ParseNumber(w[index], out)) return true;
            why = std::string(what) + " must be a number, found \"" + w[index] + "\"";
            return false;
        };
        double a = 0, b = 0;
        switch (g->kind) {
            case StepKind::Click:
                step.path = w[1];
                break;
            case StepKind::Type:
                step.path = w[1];
                step.text = w[2];
                break;
            case StepKind::Key:
                if (auto k = KeyByName(w[1])) {
                    step.key = *k;
                } else {
                    return fail("unknown key \"" + w[1] +
                                "\" (Escape, Home, Enter, Backspace, Delete, Left, Right, Tab)");
                }
                break;
            case StepKind::Drag:
                step.path = w[1];
                if (!number(2, "DX", &a) || !number(3, "DY", &b)) return fail(why);
                step.dx = static_cast<float>(a);
                step.dy = static_cast<float>(b);
                break;
            case StepKind::Wheel:
                step.path = w[1];
                if (!number(2, "AMOUNT", &a)) return fail(why);
                step.amount = static_cast<float>(a);
                break;
            case StepKind::WaitShown:
            case StepKind::WaitHidden:
            case StepKind::WaitText: {
                step.path = w[1];
                // The optional SECONDS follows the last required word: index 2 for "wait-shown
                // PATH 5", index 3 for "wait-text PATH TEXT 5", where the text takes index 2.
                size_t secondsAt = 2;
                if (g->kind == StepKind::WaitText) {
                    step.text = w[2];
                    secondsAt = 3;
                }
                if (w.size() > secondsAt) {
                    if (!number(secondsAt, "SECONDS", &step.seconds)) return fail(why);
                    if (step.seconds < 0) return fail("SECONDS must not be negative");
                }
                break;
            }
            case StepKind::Sleep:
                if (!number(1, "SECONDS", &step.seconds)) return fail(why);
                if (step.seconds < 0) return fail("SECONDS must not be negative");
                break;
            case StepKind::Screenshot:
            case StepKind::DumpTree:
                // A quoted empty word passes the argument count, so it has to be caught here. For
                // these two steps `path` holds a file name, not a scene path.
                if (w[1].empty()) return fail("the file name is empty");
                step.path = w[1];
                break;
            case StepKind::Quit:
                break;
        }
        script.steps.push_back(std::move(step));
        if (end == text.size()) break;
    }
    return script;
}

std::optional<Script> LoadScript(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream s;
    s << in.rdbuf();
    return ParseScript(s.str(), path, error);
}

}  // namespace app
