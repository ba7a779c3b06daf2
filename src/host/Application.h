#pragma once
// Application-wide state the components reach: quitting, the screen, the status bar.
namespace host {

class Application {
  public:
    // Asks the program to quit at the end of the frame.
    static void Quit();
    static bool quitRequested();
    static void ResetQuit();
    // Whether the system status bar is drawn translucent over the content (phones).
    static void SetStatusBarTranslucent(bool translucent);
    static bool statusBarTranslucent();
};

class Screen {
  public:
    // The window's drawable size in pixels (the current scene's screen size).
    static int width();
    static int height();
};

}  // namespace host
