#pragma once
// The start-up scene of one layout with the real templates, a data folder of its own, and a
// catalog service on loopback (catalog-demo, or a recording server when a test needs to see
// the requests). Frames run with virtual time; HTTP runs in real time, so Pump bounds
// wall-clock time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "account/AccountRegistration.h"
#include "account/LoginWindow.h"
#include "account/MainWindow.h"
#include "account/RememberedLogin.h"
#include "browse/Phone_MainWindow.h"
#include "catalog_demo/Testing.h"
#include "download/DownLoadManager.h"
#include "download/DownloadRegistration.h"
#include "host/Graphics.h"
#include "host/Harness.h"
#include "host/InputField.h"
#include "host/Task.h"
#include "host/Template.h"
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

class AccountTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterAll();
        JsonData::ResetForTests();
        MainWindow::ResetForTests();
        DownLoadManager::ResetForTests();
        WindowManager::windowPrefabDict.clear();
        platform::DataFolder::Set(data.path());
        DownLoadManager::cacheFolder = data.path();
        account::RememberedLogin::settings() = {data.path(), platform::CredentialBackend::File};
    }
    void TearDown() override {
        harness.reset();
        recorder.reset();
        demo.reset();
    }

    void StartDemo() {
        demo = catalog_demo::StartTestServer();
        ASSERT_TRUE(NetWork::SetDefaultBaseAddress(demo->BaseUrl()));
    }
    void StartRecorder() {
        recorder = std::make_unique<support::RecordingHttpServer>();
        recorder->SetResponse(
            "/api/service/token",
            support::ScriptedResponse::Body(
                R"({"access_token":"a1","token_type":"bearer","expires_in":3600,"refresh_token":"r1"})"));
        recorder->SetDefaultResponse(support::ScriptedResponse::Body("{}"));
        ASSERT_TRUE(NetWork::SetDefaultBaseAddress(recorder->BaseUrl()));
    }
    std::string DemoPassword() const { return catalog_demo::Server::DemoPassword(demo->options()); }

    // Loads the start scene of `layout` and runs until the connecting screen hides.
    void Boot(const std::string& layout = "desktop") {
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
    std::unique_ptr<support::RecordingHttpServer> recorder;
    std::unique_ptr<host::Harness> harness;
    LoginWindow* login = nullptr;

  private:
    test_support::LogCapture log_;  // every line logged while the fixture lives
};

}  // namespace account_test
