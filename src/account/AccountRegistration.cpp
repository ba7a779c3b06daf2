/*
 * Connects the names used in window templates to the account classes and their members. One call
 * registers the shell's components, then each account component with a function that lists its
 * fields as pairs of a name and a member pointer. The table of action names gives the same kind of
 * link for the values of a button's action.
 */
#include "account/AccountRegistration.h"

#include <mutex>

#include "account/LoginWindow.h"
#include "account/MainWindow.h"
#include "host/Registration.h"
#include "shell/ShellRegistration.h"

namespace host {
// An explicit specialization has to stand in the namespace of its primary template and before the
// first use that would instantiate it, so it stays above the registration.
template <>
struct EnumNames<LoginWindowButton::Action> {
    static constexpr std::pair<const char*, LoginWindowButton::Action> values[] = {
        {"Register", LoginWindowButton::Action::Register},
        {"RegisterSubmit", LoginWindowButton::Action::RegisterSubmit},
        {"RegisterCancel", LoginWindowButton::Action::RegisterCancel},
        {"RegisterLeave", LoginWindowButton::Action::RegisterLeave}};
};
}  // namespace host

namespace account {

void RegisterAccountComponents() {
    static std::once_flag once;
    // Later calls return at once, and a call made during the first one waits for it to finish. If
    // the function throws, the flag stays unset and the next call runs it again.
    std::call_once(once, [] {
        shell::RegisterShellComponents();
        host::RegisterComponent<LoginWindow>("LoginWindow", [](auto& t) {
            shell::DescribeWindow(t);
            // Members that hold state of the running window, such as tempNames, companyIds and
            // isLogin, are left out of the list.
            t.Add("errorTips", &LoginWindow::errorTips)
                .Add("enterBtn", &LoginWindow::enterBtn)
                .Add("registerBtn", &LoginWindow::registerBtn)
                .Add("registerEnterBtn", &LoginWindow::registerEnterBtn)
                .Add("registerCancelBtn", &LoginWindow::registerCancelBtn)
                .Add("registerHomePageBtn", &LoginWindow::registerHomePageBtn)
                .Add("registerHomePage", &LoginWindow::registerHomePage)
                .Add("companyDrop", &LoginWindow::companyDrop)
                .Add("passWard", &LoginWindow::passWard)
                .Add("userName", &LoginWindow::userName)
                .Add("phoneNumber", &LoginWindow::phoneNumber)
                .Add("e_mail", &LoginWindow::e_mail)
                .Add("loginPassWord", &LoginWindow::loginPassWord)
                .Add("loginUserName", &LoginWindow::loginUserName)
                .Add("registerTips", &LoginWindow::registerTips);
        });
        host::RegisterComponent<LoginWindowButton>("LoginWindowButton", [](auto& t) {
            t.Add("window", &LoginWindowButton::window).Add("action", &LoginWindowButton::action);
        });
        host::RegisterComponent<MainWindow>("MainWindow", [](auto& t) {
            shell::DescribeWindow(t);
            t.Add("uiTemplate", &MainWindow::uiTemplate)
                .Add("pages", &MainWindow::pages)
                .Add("setBtn", &MainWindow::setBtn)
                .Add("backBtn", &MainWindow::backBtn)
                .Add("cancelContrast", &MainWindow::cancelContrast)
                .Add("enterContrastMain", &MainWindow::enterContrastMain)
                .Add("enterProofingBigMap", &MainWindow::enterProofingBigMap)
                .Add("enterContrastBigMap", &MainWindow::enterContrastBigMap)
                .Add("bigImage", &MainWindow::bigImage)
                .Add("contrastImgs", &MainWindow::contrastImgs)
                .Add("dt", &MainWindow::dt)
                .Add("dtYP", &MainWindow::dtYP);
        });
        // No fields to describe: a tile finds its window through its parents when it is clicked.
        host::RegisterComponent<MainWindowTile>("MainWindowTile");
    });
}

}  // namespace account
