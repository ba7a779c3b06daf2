#pragma once
// Frame time as the components see it. The frame loop advances it; tests advance it by hand.
namespace host {

class Time {
  public:
    static float deltaTime();       // seconds of the current frame
    static double time();           // seconds since the scene started (virtual)
    static long long frameCount();  // frames run so far
    static float fixedDeltaTime();  // the fixed step
    static void SetFixedDeltaTime(float seconds);
    static int targetFrameRate();  // frames per second the loop aims at (30 by default)
    static void SetTargetFrameRate(int fps);
    static double realtimeSinceStartup();  // wall-clock seconds (the platform clock)

    // Frame loop use.
    static void BeginFrame(float deltaTime);
    static void Reset();
};

}  // namespace host
