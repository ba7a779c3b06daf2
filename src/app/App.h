#pragma once
// The program: opens the window (or runs headless), loads the start scene, and runs the frame
// loop — SDL events into host::Input, Scene::Frame with the real frame time, the scene drawn
// by gfx::SceneRenderer, presenting at the host's target frame rate — with the automation
// driver stepping between frames.
#include "app/Options.h"

namespace app {

// Runs the program; returns its exit code (0 ok, 1 failure, 2 bad command line).
int Run(const Options& options);

}  // namespace app
