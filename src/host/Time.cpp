/*
 * Holds one process-wide set of frame values that BeginFrame advances once per frame and the
 * getters read. Only realtimeSinceStartup bypasses it and asks the platform clock.
 */
#include "host/Time.h"

#include "platform/Clock.h"

namespace host {
namespace {
struct TimeState {
    float delta = 0;
    double time = 0;
    long long frames = 0;
    float fixed = 0.02f;
    int target = 30;
};
TimeState g_time;
}  // namespace

float Time::deltaTime() {
    return g_time.delta;
}
double Time::time() {
    return g_time.time;
}
long long Time::frameCount() {
    return g_time.frames;
}
float Time::fixedDeltaTime() {
    return g_time.fixed;
}
void Time::SetFixedDeltaTime(float seconds) {
    // Zero and negative steps are ignored; the previous step stays.
    if (seconds > 0) g_time.fixed = seconds;
}
int Time::targetFrameRate() {
    return g_time.target;
}
void Time::SetTargetFrameRate(int fps) {
    g_time.target = fps;
}
double Time::realtimeSinceStartup() {
    return platform::Clock::Default().Now();
}

void Time::BeginFrame(float deltaTime) {
    g_time.delta = deltaTime < 0 ? 0 : deltaTime;
    // Adds the clamped delta, so time never runs backwards.
    g_time.time += g_time.delta;
    ++g_time.frames;
}

void Time::Reset() {
    // Also restores the fixed step and target rate.
    g_time = TimeState{};
}

}  // namespace host
