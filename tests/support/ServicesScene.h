#pragma once
// The scene of the service client and the picture downloader that headless tests and benches
// load before the screens they drive: the client with its panels (connecting screen, the two
// loading indicators, the error panel with its text and two buttons) and the downloader with
// its indicator; optionally the module manager that holds the browsing module.
#include <string>

namespace test_support {

inline std::string ServicesSceneJson(bool withModuleManager) {
    return std::string(R"({
  "name": "Services", "rect": {"stretch": true},
  "components": [{"type": "Canvas"},
    {"type": "NetWork", "DontDes": false, "loginUI": "LoginUI", "loginLog": "LoginUI/Log",
     "errorUI": "ErrorPanel/Text", "loading": "Loading", "errorObj": "ErrorPanel",
     "freshBtn": "ErrorPanel/Fresh", "cloaseErrorBtn": "ErrorPanel/Close",
     "inLoading": "InLoading"},)") +
           (withModuleManager ? R"(
    {"type": "ModuleManager", "DontDes": false},)"
                              : "") +
           R"(
    {"type": "DownLoadManager", "tempLoading": "Loading"}],
  "children": [
    {"name": "LoginUI", "active": false, "children": [{"name": "Log", "components": [{"type": "Text"}]}]},
    {"name": "Loading", "active": false},
    {"name": "InLoading", "active": false},
    {"name": "ErrorPanel", "active": false, "children": [
      {"name": "Text", "components": [{"type": "Text"}]},
      {"name": "Fresh", "components": [{"type": "Image"}, {"type": "Button"}]},
      {"name": "Close", "components": [{"type": "Image"}, {"type": "Button"}]}]}]})";
}

}  // namespace test_support
