/*
 * Keeps the quit request and status bar flag in globals and reads the screen size from the current
 * scene.
 */
#include "host/Application.h"

#include <atomic>

#include "host/Scene.h"

namespace host {
namespace {
std::atomic<bool> g_quit{false};
bool g_statusBarTranslucent = false;
}  // namespace

// Only raises a flag, which stays up until ResetQuit.
void Application::Quit() {
    g_quit.store(true);
}
bool Application::quitRequested() {
    return g_quit.load();
}
void Application::ResetQuit() {
    g_quit.store(false);
}
void Application::SetStatusBarTranslucent(bool t) {
    g_statusBarTranslucent = t;
}
bool Application::statusBarTranslucent() {
    return g_statusBarTranslucent;
}

// Zero without a current scene, so check before dividing.
int Screen::width() {
    Scene* s = Scene::Current();
    return s ? static_cast<int>(s->screenSize().x) : 0;
}
int Screen::height() {
    Scene* s = Scene::Current();
    return s ? static_cast<int>(s->screenSize().y) : 0;
}

}  // namespace host
