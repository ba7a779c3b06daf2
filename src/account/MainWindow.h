#pragma once
// The desktop home window: the desktop pages (settings, 3D proofing, contrast, big picture),
// the grid of 14 picture tiles into which the paged pattern list downloads its page, and the
// two big-picture views that the contrast map shows. Its static operations are the download
// callbacks that put a picture into a tile or hand it to the sample strip.
//
// The calls into the sample strip and the pattern browser go through two static hooks,
// `downBigMap` and `addScorllImage`. They stand in for screens that are not built yet: only
// src/app may set them (wiring), and when the pattern browser (ImageManager) and the sample
// strip (YangPinControl) exist, the calls become direct `GetInstance()` calls and the hooks
// go. While a hook is unset the call does nothing. (src/app points `addScorllImage` at the
// sample pool of src/browse, which this folder cannot include.)
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "download/DownLoadManager.h"
#include "host/Graphics.h"
#include "host/Object.h"
#include "service/JsonData.h"
#include "shell/AWindowBase.h"

class MainWindow : public AWindowBase {
  public:
    using DownCache = DownLoadManager::DownCache;

    host::Ref<host::ViewObject> uiTemplate;
    host::Ref<host::ViewObject> parentUi;
    std::vector<host::Ref<host::ViewObject>> pages;
    host::Ref<host::ViewObject> setBtn;
    host::Ref<host::ViewObject> backBtn;
    host::Ref<host::ViewObject> cancelContrast;
    host::Ref<host::ViewObject> enterContrastMain;
    host::Ref<host::ViewObject> enterProofingBigMap;
    host::Ref<host::ViewObject> enterContrastBigMap;
    float time = 0;
    bool mBeginClick = false;
    host::Ref<host::RawImage> bigImage;
    std::vector<host::Ref<host::RawImage>> contrastImgs;
    host::Ref<host::ViewObject> dt;
    host::Ref<host::ViewObject> dtYP;

    static inline std::vector<host::Ref<host::ViewObject>> uiLists;
    static inline std::int32_t stepImg = 0;
    static inline host::Ref<host::ViewObject> daTu;
    static inline host::Ref<host::ViewObject> daTuYangPin;
    // Counts the clears of the tiles (UpdateImage): a picture that DownImage asked for before
    // the last clear is dropped, so it never lands on the page shown now.
    static inline std::uint64_t pageGeneration = 0;

    static constexpr int kTileCount = 14;
    // Indexes of `pages`. A page that opens is a level of shell::BackStack; its back
    // control and Escape leave it.
    static constexpr size_t kSetPage = 3;
    static constexpr size_t kProofingPage = 4;
    static constexpr size_t kContrastPage = 5;
    static constexpr size_t kBigMapPage = 6;
    // A second click within this time opens the big picture.
    static constexpr float kDoubleClickSeconds = 0.3f;

    // --- hooks for screens not built yet; set from src/app only (see the top of this file)
    // The pattern browser's ImageManager.DownBigMap(tile name).
    static inline std::function<void(const std::string&)> downBigMap;
    // The sample strip's YangPinControl.AddScorllImage; unset while there is no strip.
    static inline std::function<void(DownCache&)> addScorllImage;

    void Awake() override;
    void Update() override;
    void OnOpen(const WindowArgs& args) override;
    void Init() {}

    void SetOnclick(host::ViewObject* go);
    void EnterProofingOnClick(host::ViewObject* go);
    void EnterContrastOnClick(host::ViewObject* go);
    void CancelContrastOnClick(host::ViewObject* go);
    void DoubleOnClick(host::ViewObject* go);

    static void DownImage(const std::string& url, std::shared_ptr<JsonData::MaterialModel> mt,
                          std::int32_t step);
    static void DownImageYangPin(const std::string& url,
                                 std::shared_ptr<JsonData::MaterialModel> mt, std::int32_t step);
    static void DownData(DownCache& data);
    static void DownDataYangPin(DownCache& data);
    static void UpdateImage();

    // Test hook: forgets the static state, as a fresh run would.
    static void ResetForTests();

  private:
    static void ShowPage(const std::vector<host::Ref<host::ViewObject>>& pages, size_t index);
};

// On a tile of the home window: a click goes to the window's DoubleOnClick.
class MainWindowTile : public host::Component {
  public:
    void Start() override;
};
