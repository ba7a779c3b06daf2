#pragma once
// The detail views of one material: ImageManagerYangPin (a sample) and ImageManager (a
// pattern), both opened with the material's cacheData key (its list picture's address) through
// DownBigMap. They share DetailView: the main picture with its position counter and previous /
// next (buttons, and a horizontal swipe of more than 100 pixels), the description rows
// (objects named by their Chinese label, each with a child "Data") filled in the current
// language, the price rows by the user's rights, the full view, the enlarge and overlay
// toggles, and closing: the window is a level of shell::BackStack while it is shown, so its
// back control and Escape close it. A picture asked for by an earlier opening is dropped.
//
// The collect and contrast buttons show the material's state ("加入收藏" / "取消收藏",
// "加入对比" / "取消对比"); a press calls `collectToggle` / `contrastToggle`, set by src/app,
// and the labels are read again afterwards. While a hook is unset a press does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browse/DetailPictures.h"
#include "download/DownLoadManager.h"
#include "host/Graphics.h"
#include "host/Object.h"
#include "host/ViewObject.h"
#include "service/JsonData.h"
#include "shell/MonoSingleton.h"

namespace browse {

class DetailView {
  public:
    using DownCache = DownLoadManager::DownCache;
    using Hook = std::function<void(const std::string& url)>;

    virtual ~DetailView() = default;

    // Configured.
    host::Ref<host::RawImage> bigMap;   // the main picture
    host::Ref<host::Text> imageStep;    // the counter
    host::Ref<host::ViewObject> left;   // previous
    host::Ref<host::ViewObject> right;  // next
    host::Ref<host::ViewObject> lookBigMapBtn;
    host::Ref<host::ViewObject> bigMapBg;   // the full-view panel
    host::Ref<host::RawImage> BigRawImage;  // its picture
    host::Ref<host::ViewObject> quitBtn;    // its close button
    host::Ref<host::ViewObject> biaoCi;     // the overlay
    host::Ref<host::ViewObject> biaoCiBtn;
    host::Ref<host::ViewObject> maximumBtn;  // enlarge (unset: none)
    host::Ref<host::ViewObject> collectionBtn;
    host::Ref<host::ViewObject> contrastBtn;
    // The description rows, or their holders (a row is the holder's child named by its Chinese
    // label, with a child "Data" for the value and, optionally, "Label" for the label in the
    // current language; "指导价/价格区间" cannot be written as a path).
    std::vector<host::Ref<host::ViewObject>> Datas;
    host::Ref<host::ViewObject> backMainWin;  // the close button
    host::Ref<host::ViewObject> Win;          // the browser's window

    bool isShowBiaoCi = true;  // the next overlay press shows it
    bool isMax = true;         // the next enlarge press enlarges
    std::string urlName;       // the cacheData key of the open material

    static constexpr float kEnlargedScale = 2.5f;
    static constexpr float kSwipePixels = 100.0f;

    // Previous / next picture; nothing happens at either end.
    void LeftBtn(host::ViewObject* go = nullptr);
    void RightBtn(host::ViewObject* go = nullptr);
    void LookBigMap();
    void QuitBigMap();
    void MaximumOnClick();
    void ShowBiaoCi();
    void CollectOnClick();
    void ContrastOnClick();
    // Hides the window (and leaves its back-stack level); later pictures are dropped.
    void Close();

    const detail::PictureList& pictures() const { return pictures_; }
    host::ViewObject* Row(const std::string& name) const;

  protected:
    // Resets the view and asks for every picture of the material at `url`; false (nothing
    // asked for) when cacheData has no such material.
    bool Open(const std::string& url);
    void BindControls();
    // The swipe: one touch, measured from its beginning to its end.
    void TrackSwipe();
    void Forget();
    // `Win`, or the browser's own object when it is unset.
    host::ViewObject* Window();

    // What differs between the browsers.
    virtual Hook* CollectHook() = 0;
    virtual Hook* ContrastHook() = 0;
    virtual JsonData::String PictureListOf(const JsonData::MaterialModel& m) const = 0;
    virtual std::vector<detail::Row> RowsOf(const JsonData::MaterialModel& m) const = 0;
    // Samples are sorted by index once all are in; patterns show each picture as it comes.
    virtual bool SortsPictures() const = 0;
    virtual host::ViewObject* Self() = 0;
    virtual const std::shared_ptr<host::detail::Liveness>& Alive() const = 0;

  private:
    void Arrived(std::uint64_t opening, DownCache& record);
    void ShowPicture(const host::PicturePtr& picture, const std::string& name);
    void ShowCurrent();
    void FillRows(const JsonData::MaterialModel& m);
    void ShowLabels();
    void SetLabel(host::ViewObject* button, const char* chinese, const char* english);
    void ResetScale();

    detail::PictureList pictures_;
    std::uint64_t opening_ = 0;
    float swipe_ = 0;
    bool swiping_ = false;
};

}  // namespace browse

namespace browse {

// A browser component: one instance per type (MonoSingleton) on the DetailView.
template <class T>
class DetailBrowser : public MonoSingleton<T>, public DetailView {
  public:
    // Set by src/app: what the collect and contrast buttons do.
    static inline Hook collectToggle;
    static inline Hook contrastToggle;

    void Start() override { BindControls(); }
    void Update() override { TrackSwipe(); }
    void OnDestroy() override {
        Forget();
        MonoSingleton<T>::OnDestroy();
    }
    // Opens the material whose cacheData key is `url`.
    void DownBigMap(const std::string& url) { Open(url); }

  protected:
    Hook* CollectHook() override { return &collectToggle; }
    Hook* ContrastHook() override { return &contrastToggle; }
    host::ViewObject* Self() override { return this->viewObject(); }
    const std::shared_ptr<host::detail::Liveness>& Alive() const override {
        return this->Liveness();
    }
};

}  // namespace browse

// The sample browser: pictures of `Imglist`, sorted by index once all are in.
class ImageManagerYangPin : public browse::DetailBrowser<ImageManagerYangPin> {
  protected:
    JsonData::String PictureListOf(const JsonData::MaterialModel& m) const override {
        return m.Imglist;
    }
    std::vector<browse::detail::Row> RowsOf(const JsonData::MaterialModel& m) const override;
    bool SortsPictures() const override { return true; }
};

// The pattern browser: pictures of `OriginalImgUrl`, each shown as it arrives.
class ImageManager : public browse::DetailBrowser<ImageManager> {
  protected:
    JsonData::String PictureListOf(const JsonData::MaterialModel& m) const override {
        return m.OriginalImgUrl;
    }
    std::vector<browse::detail::Row> RowsOf(const JsonData::MaterialModel& m) const override;
    bool SortsPictures() const override { return false; }
};

namespace browse {
void RegisterDetailBrowsers();
// Opens the detail view of the result tile whose picture address is `url` by the browsing kind
// (JsonData::mathType): samples or patterns. False when there is no browser for the kind (or
// none in the scene).
bool OpenDetail(const std::string& url);
}  // namespace browse
