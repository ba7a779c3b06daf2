#pragma once
// The start-up scene of one layout with the real templates, a data folder of its own, and a
// catalog service on loopback (catalog-demo, or a recording server when a test needs to see
// the requests). Frames run with virtual time; HTTP runs in real time, so Pump bounds
// wall-clock time.
//
// The session bus: the tests of the Secret Service path (UseSecretService) keep the one they
// were started with, and run only when VINTORELK_REQUIRE_SECRET_SERVICE=1 (as
// scripts/secret-service-session sets it, with a private bus and keyring): then they fail
// when no Secret Service answers, and otherwise they skip, so that a developer's own keyring
// is never written to. Every other test gets a bus address that nothing listens on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountRegistration.h"
#include "account/LoginWindow.h"
#include "account/MainWindow.h"
#include "account/RememberedLogin.h"
#include "browse/MenuRegistration.h"
#include "browse/Phone_MainWindow.h"
#include "catalog_demo/Testing.h"
#include "download/DownLoadManager.h"
#include "download/DownloadRegistration.h"
#include "host/Graphics.h"
#include "host/Harness.h"
#include "host/InputField.h"
#include "host/Task.h"
#include "host/Template.h"
#include "platform/CredentialStore.h"
#include "platform/DataFolder.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "service/JsonData.h"
#include "service/NetWork.h"
#include "service/ServiceRegistration.h"
#include "shell/ShellRegistration.h"
#include "shell/WindowManager.h"
#include "support/LogCapture.h"
#include "support/RecordingHttpServer.h"
#include "support/TempFolder.h"

namespace account_test {

inline const std::string kRepoResources = VINTORELK_RESOURCES;

inline void RegisterAll() {
    host::RegisterBuiltinComponents();
    shell::RegisterShellComponents();
    RegisterServiceComponents();
    download::RegisterDownloadComponents();
    account::RegisterAccountComponents();
    browse::RegisterBrowseComponents();
    browse::RegisterMenuComponents();  // the home window's pagers and pools
}

inline void UseLayout(const std::string& layout) {
    host::Resources::ClearCache();
    host::Resources::SetSearchPaths({kRepoResources + "/" + layout, kRepoResources + "/common"});
}

using TempDir = test_support::TempFolder;

inline std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Whether the tests of the Secret Service path must run (and fail without one).
inline bool SecretServiceRequired() {
    const char* v = std::getenv("VINTORELK_REQUIRE_SECRET_SERVICE");
    return v && std::string(v) == "1";
}

class AccountTest : public ::testing::Test {
  protected:
    // Tests of the Secret Service path override this.
    virtual bool UseSecretService() const { return false; }

    void SetUp() override {
        if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            hadBus_ = true;
            savedBus_ = bus;
        }
        if (UseSecretService()) {
            if (!SecretServiceRequired())
                GTEST_SKIP() << "the Secret Service path runs inside scripts/secret-service-session"
                                " (VINTORELK_REQUIRE_SECRET_SERVICE=1)";
            ASSERT_TRUE(platform::CredentialStore::SecretServiceAvailable(5.0))
                << "VINTORELK_REQUIRE_SECRET_SERVICE=1, but no Secret Service answers on "
                   "DBUS_SESSION_BUS_ADDRESS="
                << savedBus_;
        } else {
            PointBusNowhere();
        }
        RegisterAll();
        JsonData::ResetForTests();
        MainWindow::ResetForTests();
        DownLoadManager::ResetForTests();
        WindowManager::windowPrefabDict.clear();
        platform::DataFolder::Set(data.path());
        DownLoadManager::cacheFolder = data.path();
        account::RememberedLogin::settings() = {data.path()};
    }
    void TearDown() override {
        account::RememberedLogin::WaitIdle();
        harness.reset();
        recorder.reset();
        demo.reset();
        if (hadBus_) {
            UseSavedBus();
        } else {
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
    }

    // The session bus the test was started with.
    void UseSavedBus() {
        if (hadBus_) ::setenv("DBUS_SESSION_BUS_ADDRESS", savedBus_.c_str(), 1);
    }
    // A session bus address that nothing listens on: no Secret Service.
    void PointBusNowhere() {
        ::setenv("DBUS_SESSION_BUS_ADDRESS",
                 ("unix:path=" + (data.path() / "no-bus").string()).c_str(), 1);
    }

    // Lets the remembered login's reads and writes asked for so far end, and hands their
    // results to the main thread.
    void SettleRemembered() {
        account::RememberedLogin::WaitIdle();
        if (harness) harness->RunFrames(1);
    }
    // What is remembered in the data folder now.
    std::optional<account::RememberedCredentials> Remembered() {
        account::RememberedLogin::WaitIdle();
        return account::RememberedLogin::ReadNow(data.path());
    }
    // Every regular file of the data folder that holds `secret`.
    std::vector<std::string> FilesHolding(const std::string& secret) {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data.path())) {
            if (entry.is_regular_file() && ReadAll(entry.path()).find(secret) != std::string::npos)
                found.push_back(entry.path().string());
        }
        return found;
    }
    bool LogHas(const std::string& text) {
        for (const auto& line : Log())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    void StartDemo() {
        demo = catalog_demo::StartTestServer();
        ASSERT_TRUE(NetWork::SetDefaultBaseAddress(demo->BaseUrl()));
    }
    void StartRecorder() {
        recorder = std::make_unique<test_support::RecordingHttpServer>();
        recorder->SetResponse(
            "/api/service/token",
            test_support::ScriptedResponse::Body(
                R"({"access_token":"a1","token_type":"bearer","expires_in":3600,"refresh_token":"r1"})"));
        recorder->SetDefaultResponse(test_support::ScriptedResponse::Body("{}"));
        ASSERT_TRUE(NetWork::SetDefaultBaseAddress(recorder->BaseUrl()));
    }
    std::string DemoPassword() const { return catalog_demo::Server::DemoPassword(demo->options()); }

    // Loads the start scene of `layout` and runs until the connecting screen hides (and, with
    // `settle`, until the remembered login is in the form).
    void Boot(const std::string& layout = "desktop", bool settle = true) {
        UseLayout(layout);
        harness = std::make_unique<host::Harness>(layout == "desktop" ? host::Vec2{1440, 810}
                                                                      : host::Vec2{1440, 2560});
        std::string error;
        host::ViewObject* root = harness->Load("Scenes/Start", nullptr, &error);
        ASSERT_NE(root, nullptr) << error;
        // As the program does: the scene file's component-less root is a folder of roots.
        ASSERT_TRUE(root->components().empty());
        for (host::ViewObject* child : root->children()) child->SetParent(nullptr);
        harness->scene().DestroyImmediate(root);
        harness->RunFrames(1);
        ASSERT_TRUE(Pump([this] { return !Shown("Overlay/Connecting"); })) << "no token";
        login = FindLogin();
        ASSERT_NE(login, nullptr);
        if (settle) SettleRemembered();
    }

    LoginWindow* FindLogin() { return harness->scene().FindObjectOfType<LoginWindow>(true); }
    MainWindow* FindMain() { return harness->scene().FindObjectOfType<MainWindow>(true); }

    // Runs frames until `condition` holds, at most `wallSeconds` of real time.
    bool Pump(const std::function<bool()>& condition, double wallSeconds = 20) {
        return harness->RunUntilReal(condition, wallSeconds,
                                     [] { platform::HttpClient::Main().Wait(2); });
    }
    bool Settle(double wallSeconds = 20) {
        return Pump([this] { return harness->scene().tasks().Count() == 0; }, wallSeconds);
    }

    host::ViewObject* At(const std::string& path) { return harness->scene().Find(path); }
    bool Shown(const std::string& path) {
        host::ViewObject* o = At(path);
        return o && o->activeInHierarchy();
    }
    // The login window's objects, by path inside its template.
    std::string LoginPath(const std::string& inner) {
        return login->viewObject()->Path() + "/" + inner;
    }
    std::string Tips() { return login->errorTips ? login->errorTips->text : "<none>"; }

    void TypeLogin(const std::string& name, const std::string& password) {
        login->loginUserName->SetText(name);
        login->loginPassWord->SetText(password);
    }
    void ClickEnter() { ClickAt(LoginPath("Form/Enter")); }
    // Presses a key for one frame (with Shift held when `shift`).
    void Press(host::Key key, bool shift = false) {
        if (shift) host::Input::PressKey(host::Key::Shift);
        harness->user().PressKey(key);
        if (shift) host::Input::ReleaseKey(host::Key::Shift);
    }
    // Types into the input field that is editing now.
    void TypeHere(const std::string& text) {
        host::Input::AddText(text);
        harness->RunFrames(1);
    }
    void ClickAt(const std::string& path) {
        const host::ActionResult r = harness->Click(path);
        ASSERT_TRUE(r) << path << ": " << r.error;
    }

    // The main window of the layout (MainWindow or Phone_MainWindow) is open and shown.
    bool MainShown() {
        WindowManager* wm = WindowManager::GetInstance();
        AWindowBase* top = wm ? wm->curOpenedWindow.Get() : nullptr;
        return top && top->WinType == EWindowType::MainWindow &&
               top->viewObject()->activeInHierarchy();
    }

    std::vector<std::string> Log() { return log_.Lines(); }

    TempDir data;
    std::unique_ptr<catalog_demo::Server> demo;
    std::unique_ptr<test_support::RecordingHttpServer> recorder;
    std::unique_ptr<host::Harness> harness;
    LoginWindow* login = nullptr;

  private:
    bool hadBus_ = false;
    std::string savedBus_;
    test_support::LogCapture log_;  // every line logged while the fixture lives
};

}  // namespace account_test
