#pragma once
// The on-screen keyboard: an object that opens with a text and reports "done". On the phone
// layout input fields open it; the program reports done when Enter is pressed.
#include <memory>
#include <string>

namespace host {

class TouchScreenKeyboard {
  public:
    enum class Status { Visible, Done, Canceled, LostFocus };

    // Opens the keyboard (closing one that is open) and returns it.
    static std::shared_ptr<TouchScreenKeyboard> Open(const std::string& text, bool secure = false);
    static std::shared_ptr<TouchScreenKeyboard> current();
    // Whether input fields open the keyboard (the phone layout).
    static bool isSupported();
    static void SetSupported(bool supported);
    // Reports "done" on the open keyboard (Enter), or cancels it.
    static void ReportDone();
    static void ReportCanceled();

    std::string text;
    bool secure = false;
    Status status() const { return status_; }
    bool active() const { return status_ == Status::Visible; }
    void Close(Status status = Status::LostFocus) { status_ = status; }

  private:
    Status status_ = Status::Visible;
};

}  // namespace host
