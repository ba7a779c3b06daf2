/*
 * Holds the current on-screen keyboard and whether fields should open one. Reports only change its
 * status; the field that opened it shares the object and notices the change when its Update polls.
 */
#include "host/Keyboard.h"

namespace host {
namespace {
std::shared_ptr<TouchScreenKeyboard> g_current;
bool g_supported = false;
}  // namespace

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text,
                                                               bool secure) {
    // The earlier field still holds this object, sees LostFocus and ends its edit without
    // submitting.
    if (g_current && g_current->active()) g_current->Close();
    g_current = std::make_shared<TouchScreenKeyboard>();
    g_current->text = text;
    g_current->secure = secure;
    return g_current;
}

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::current() {
    return g_current;
}
bool TouchScreenKeyboard::isSupported() {
    return g_supported;
}
void TouchScreenKeyboard::SetSupported(bool supported) {
    g_supported = supported;
}

void TouchScreenKeyboard::ReportDone() {
    // A keyboard that is already closed keeps its first status, so a late report cannot turn
    // LostFocus into Done.
    if (g_current && g_current->active()) g_current->Close(Status::Done);
}
void TouchScreenKeyboard::ReportCanceled() {
    if (g_current && g_current->active()) g_current->Close(Status::Canceled);
}

}  // namespace host
