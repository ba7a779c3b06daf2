/*
 * Supplies the process-wide clock: the installed override if there is one, otherwise a steady
 * clock. A mutex guards the switch between them.
 */
#include "platform/Clock.h"

#include <mutex>

namespace platform {
namespace {
std::mutex g_mutex;
std::shared_ptr<Clock> g_override;
}  // namespace

double SteadyClock::Now() const {
    using namespace std::chrono;
    // Fixed by the first call, so readings count from there.
    static const auto origin = steady_clock::now();
    return duration<double>(steady_clock::now() - origin).count();
}

Clock& Clock::Default() {
    static SteadyClock steady;
    std::lock_guard lock(g_mutex);
    return g_override ? *g_override : steady;
}

void Clock::SetDefault(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(g_mutex);
    g_override = std::move(clock);
}

}  // namespace platform
