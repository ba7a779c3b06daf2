/*
 * Logs start-up stages in milliseconds counted from the process start instead of from the first
 * call. The first use of the shared state reads the environment and, when tracing is on, moves the
 * steady clock's origin back by the age that /proc gives; later marks just subtract from it.
 */
#include "gfx/StartupTrace.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/Log.h"

namespace gfx::StartupTrace {
namespace {

using Clock = std::chrono::steady_clock;

// Seconds the process had run when this function first ran.
double StartOffset() {
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), {});
    // The command name stands in parentheses and may itself hold spaces or ')', so fields are
    // counted from the last ')'; the next one is field 3.
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) startTicks = std::stoull(field);
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    // Field 22 is the start in clock ticks since boot: uptime 500.25 s and 50000 ticks at 100 per
    // second give 0.25 s.
    double s = uptime - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return s > 0 ? s : 0;
}

struct State {
    bool enabled = false;
    Clock::time_point origin;  // the process start
    double last = 0;
    std::mutex mutex;
    State() {
        const char* v = std::getenv("VINTORELK_TRACE_STARTUP");
        enabled = v && *v && std::string(v) != "0";
        // With tracing off, /proc is not read and the origin is the moment of first use.
        origin = Clock::now() - std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(enabled ? StartOffset() : 0));
    }
};

State& Get() {
    static State state;
    return state;
}

}  // namespace

bool Enabled() {
    return Get().enabled;
}

double SinceProcessStart() {
    return std::chrono::duration<double, std::milli>(Clock::now() - Get().origin).count();
}

void Mark(const char* stage) {
    State& s = Get();
    if (!s.enabled) return;
    const double now = SinceProcessStart();
    double since = 0;
    {
        std::lock_guard lock(s.mutex);
        since = now - s.last;
        s.last = now;
    }
    char line[200];
    std::snprintf(line, sizeof line, "startup: %8.1f ms (+%6.1f) %s", now, since, stage);
    platform::Log::Info(line);
}

}  // namespace gfx::StartupTrace
