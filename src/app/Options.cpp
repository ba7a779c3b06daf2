/*
 * Turns the argument list into Options, stopping at the first mistake with its reason in *error.
 * The loop splits an inline value off a long option, then the matching branch calls flag or value,
 * which fetch what the option needs and report misuse. The check that involves two options follows
 * the loop. When an option with a value is repeated, the last one wins.
 */
#include "app/Options.h"

#include <charconv>

namespace app {
namespace {

// Splits at the first x: 540x960 gives 540 and 960, while 100x200x300 fails because the second
// number stops before the end of its part.
bool ParseSize(const std::string& s, int* w, int* h) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    auto number = [](std::string_view part, int* out) {
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), *out);
        // The error is tested before the number, since from_chars leaves *out unchanged when the
        // digits overflow; the end test refuses trailing characters, as in 960px.
        return ec == std::errc() && end == part.data() + part.size() && *out >= 64 && *out <= 16384;
    };
    return number(std::string_view(s).substr(0, x), w) &&
           number(std::string_view(s).substr(x + 1), h);
}

}  // namespace

const char* UsageText() {
    return "usage: vintorelk [options]\n"
           "  --layout phone|desktop  screen layout (default: phone on a portrait screen,\n"
           "                          desktop on a landscape one)\n"
           "  --size WxH              window size in screen points (phone 540x960,\n"
           "                          desktop 1600x900)\n"
           "  --data-dir DIR          data folder (default $XDG_DATA_HOME/vintorelk)\n"
           "  --service URL           base address of the catalog service\n"
           "  --demo                  start the demo catalog service in-process and use it\n"
           "  --resources DIR         folder of the built-in resources\n"
           "  --scene PATH            scene to start with (default Scenes/Start, else Gallery)\n"
           "  --script FILE           run an automation script (docs/automation.md)\n"
           "  --headless              no window; draws nothing (scripts, tests)\n"
           "  --exit-after-first-frame  quit once the first frame is presented\n"
           "  --help                  this text\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
    Options o;
    // Returns nullopt so that a branch can report and leave in one statement; flag and value
    // ignore that result and return false instead.
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            // Only the first = divides, so --script=a=b gives the value a=b.
            if (size_t eq = arg.find('='); eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        // For options without a value: --demo=1 is refused rather than taken as --demo.
        auto flag = [&]() {
            if (inlineValue) {
                fail(arg + " takes no value");
                return false;
            }
            return true;
        };
        auto value = [&](std::string* out) {
            // An inline value comes first; otherwise the next argument is consumed, and ++i keeps
            // the loop from reading it as an option. It is taken whatever it looks like: --script
            // --demo names a script file --demo.
            if (inlineValue) {
                *out = *inlineValue;
            } else if (i + 1 < args.size()) {
                *out = args[++i];
            } else {
                fail(arg + " needs a value");
                return false;
            }
            // Catches --script= and an empty next argument alike.
            if (out->empty()) {
                fail(arg + " needs a value");
                return false;
            }
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            if (!flag()) return std::nullopt;
            // Parsing goes on after this, so a mistake later in the list still fails.
            o.help = true;
        } else if (arg == "--headless") {
            if (!flag()) return std::nullopt;
            o.headless = true;
        } else if (arg == "--demo") {
            if (!flag()) return std::nullopt;
            o.demo = true;
        } else if (arg == "--exit-after-first-frame") {
            if (!flag()) return std::nullopt;
            o.exitAfterFirstFrame = true;
        } else if (arg == "--layout") {
            if (!value(&v)) return std::nullopt;
            if (v == "phone") {
                o.layout = LayoutChoice::Phone;
            } else if (v == "desktop") {
                o.layout = LayoutChoice::Desktop;
            } else {
                return fail("--layout must be phone or desktop, not \"" + v + "\"");
            }
        } else if (arg == "--size") {
            if (!value(&v)) return std::nullopt;
            if (!ParseSize(v, &o.width, &o.height))
                return fail("--size must be WIDTHxHEIGHT (64 to 16384 each), not \"" + v + "\"");
        } else if (arg == "--data-dir") {
            if (!value(&o.dataDir)) return std::nullopt;
        } else if (arg == "--service") {
            if (!value(&o.service)) return std::nullopt;
            // Searching backwards from position 0 can match only at the start, so these are prefix
            // tests; they are case-sensitive.
            if (o.service.rfind("http://", 0) != 0 && o.service.rfind("https://", 0) != 0)
                return fail("--service must be an http:// or https:// address, not \"" + o.service +
                            "\"");
        } else if (arg == "--script") {
            if (!value(&o.script)) return std::nullopt;
        } else if (arg == "--resources") {
            if (!value(&o.resources)) return std::nullopt;
        } else if (arg == "--scene") {
            if (!value(&o.scene)) return std::nullopt;
        } else {
            return fail("unknown option \"" + arg + "\" (see --help)");
        }
    }
    // Checked after the loop, so the order of the two options does not matter.
    if (o.demo && !o.service.empty()) return fail("--demo and --service exclude each other");
    return o;
}

}  // namespace app
