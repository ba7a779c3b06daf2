#pragma once
// A start-up scene with the service client and its panels, talking to a recording server on
// loopback. Frames run with virtual time; HTTP runs in real time, so the waits below bound
// wall-clock time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/Graphics.h"
#include "host/Harness.h"
#include "host/Scheduler.h"
#include "host/Task.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "service/JsonData.h"
#include "service/NetWork.h"
#include "service/ServiceRegistration.h"
#include "shell/ShellRegistration.h"
#include "support/LogCapture.h"
#include "support/RecordingHttpServer.h"

namespace net_test {

using test_support::RecordedRequest;
using test_support::RecordingHttpServer;
using test_support::ScriptedResponse;
using Mode = test_support::ScriptedResponse::Mode;

// The connection panels as a scene carries them: connecting screen with its message line,
// the two indicators, the error panel with its text and two buttons.
inline constexpr const char* kPanels = R"({
  "name": "Connection",
  "rect": {"stretch": true},
  "components": [
    {"type": "Canvas"},
    {"type": "NetWork", "DontDes": false, "loginUI": "LoginUI", "loginLog": "LoginUI/Log",
     "errorUI": "ErrorPanel/Text", "loading": "Loading", "errorObj": "ErrorPanel",
     "freshBtn": "ErrorPanel/Fresh", "cloaseErrorBtn": "ErrorPanel/Close",
     "inLoading": "InLoading", "cancelLoadingBtn": "Loading/Cancel"},
    {"type": "ConfigManager"}
  ],
  "children": [
    {"name": "Quit", "rect": {"anchor": [0.9, 0.9], "size": [80, 80]},
     "components": [{"type": "Image"}, {"type": "Button"},
                    {"type": "QuitSystem", "quitWin": "QuitWin"}]},
    {"name": "QuitWin", "active": false, "rect": {"anchor": [0.5, 0.5], "size": [400, 200]},
     "components": [{"type": "Image"}]},
    {"name": "LoginUI", "rect": {"stretch": true}, "components": [{"type": "Image"}],
     "children": [{"name": "Log", "rect": {"anchor": [0.5, 0.5], "size": [600, 80]},
                   "components": [{"type": "Text"}]}]},
    {"name": "Loading", "active": false, "rect": {"stretch": true},
     "components": [{"type": "Image"}],
     "children": [
       {"name": "Cancel", "active": false, "rect": {"anchor": [0.5, 0.3], "size": [300, 120]},
        "components": [{"type": "Image"}, {"type": "Button"}],
        "children": [{"name": "Text", "rect": {"stretch": true},
                      "components": [{"type": "Text"}]}]}
     ]},
    {"name": "InLoading", "active": false, "rect": {"anchor": [0.5, 0.5], "size": [100, 100]},
     "components": [{"type": "Image"}]},
    {"name": "ErrorPanel", "active": false, "rect": {"stretch": true},
     "components": [{"type": "Image"}],
     "children": [
       {"name": "Text", "rect": {"anchor": [0.5, 0.7], "size": [900, 200]},
        "components": [{"type": "Text"}]},
       {"name": "Fresh", "rect": {"anchor": [0.3, 0.3], "size": [300, 120]},
        "components": [{"type": "Image"}, {"type": "Button"}]},
       {"name": "Close", "rect": {"anchor": [0.7, 0.3], "size": [300, 120]},
        "components": [{"type": "Image"}, {"type": "Button"}]}
     ]}
  ]
})";

inline constexpr const char* kTokenBody =
    R"({"access_token":"acc-1","token_type":"bearer","expires_in":3600,"refresh_token":"ref-1"})";

inline std::string TokenBody(const std::string& access, const std::string& refresh) {
    return R"({"access_token":")" + access + R"(","token_type":"bearer","expires_in":3600,)" +
           R"("refresh_token":")" + refresh + R"("})";
}

// The four common headers as a request carried them, in the order sent (only these four).
inline std::vector<std::pair<std::string, std::string>> CommonHeaders(const RecordedRequest& r) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, value] : r.headers)
        if (name == "Content-Type" || name == "Postman-Token" || name == "Cache-Control" ||
            name == "Authorization")
            out.emplace_back(name, value);
    return out;
}

class NetWorkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterServiceComponents();
        shell::RegisterShellComponents();
        JsonData::ResetForTests();
        NetWork::timeoutOverrideSeconds = 0;
        NetWork::connectTimeoutOverrideSeconds = 0;
        NetWork::cancelDelayOverrideSeconds = 0;
        NetWork::tokenIntervalOverrideSeconds = 0;
        NetWork::signInPrompt = nullptr;
        NetWork::stopDownloads = nullptr;
        NetWork::handOffTopCategory = nullptr;
        NetWork::parentID = NetWork::flowers = NetWork::math = 1;
        server = std::make_unique<RecordingHttpServer>();
        server->SetResponse("/api/service/token", ScriptedResponse::Body(kTokenBody));
        server->SetDefaultResponse(ScriptedResponse::Body("{}"));
        ASSERT_TRUE(NetWork::SetDefaultBaseAddress(server->BaseUrl()));
        harness = std::make_unique<host::Harness>(host::Vec2{1440, 2560});
        std::string error;
        root = harness->LoadJson(kPanels, nullptr, &error);
        ASSERT_NE(root, nullptr) << error;
        net = root->GetComponent<NetWork>();
        ASSERT_NE(net, nullptr);
    }
    void TearDown() override {
        harness.reset();
        server.reset();
    }

    // Runs frames until `condition` holds, at most `wallSeconds` of real time.
    bool Pump(const std::function<bool()>& condition, double wallSeconds = 15) {
        return harness->RunUntilReal(condition, wallSeconds,
                                     [] { platform::HttpClient::Main().Wait(2); });
    }
    // Runs frames until no request task is left.
    bool Settle(double wallSeconds = 15) {
        return Pump([this] { return harness->scene().tasks().Count() == 0; }, wallSeconds);
    }
    // The first frame (the token request goes out) and its answer.
    void Boot() {
        harness->RunFrames(1);
        ASSERT_TRUE(Settle());
    }
    // Starts a task on the client and runs it to its end.
    void Run(host::Task task) {
        net->Create(std::move(task));
        ASSERT_TRUE(Settle());
    }

    std::vector<std::string> Log() { return log_.Lines(); }
    std::string LogText() {
        std::string all;
        for (const auto& line : Log()) all += line + "\n";
        return all;
    }
    bool Logged(const std::string& part) { return LogText().find(part) != std::string::npos; }

    bool Shown(const char* path) {
        host::ViewObject* o = root->Find(path);
        return o && o->activeSelf();
    }
    std::string TextAt(const char* path) {
        host::ViewObject* o = root->Find(path);
        auto* t = o ? o->GetComponent<host::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    std::string ErrorText() { return TextAt("ErrorPanel/Text"); }
    // Requests to `path` so far.
    std::vector<RecordedRequest> RequestsTo(const std::string& path) {
        std::vector<RecordedRequest> out;
        for (auto& r : server->Requests())
            if (r.path == path) out.push_back(r);
        return out;
    }

    std::unique_ptr<RecordingHttpServer> server;
    std::unique_ptr<host::Harness> harness;
    host::ViewObject* root = nullptr;
    NetWork* net = nullptr;

  private:
    test_support::LogCapture log_;  // every line logged while the fixture lives
};

}  // namespace net_test
