/*
 * Shows one material at a time in a detail window. Open looks the address up in the shared cache
 * and requests each picture in the material's list; deliveries come back through Arrived, which
 * adds them to the picture list, fills the rows and updates the view and counter. Each opening has
 * its own number, carried by its callbacks, so the list can turn away deliveries meant for an
 * earlier one. The window and the full view are entries on the back stack, so opening and closing
 * must keep that stack in step. OpenDetail picks the browser by the current material kind.
 */
#include "browse/DetailBrowser.h"

#include <cmath>

#include "browse/PictureAddress.h"
#include "host/Input.h"
#include "host/Registration.h"
#include "shell/BackStack.h"
#include "shell/ClickBinding.h"
#include "shell/ShellRegistration.h"

namespace browse {

namespace {

// Gives null when the object, the child or its text component is absent, so callers need just one
// test.
host::Text* TextOf(host::ViewObject* object, const char* child) {
    host::ViewObject* holder = object ? object->Find(child) : nullptr;
    return holder ? holder->GetComponent<host::Text>() : nullptr;
}

void Show(host::ViewObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

// Controls left unset in the template are skipped. The handlers hold a plain `this`, so they rely
// on the component living as long as its buttons can be clicked.
void DetailView::BindControls() {
    const auto bind = [](host::ViewObject* control, std::function<void()> handler) {
        if (control) shell::BindClick(control, std::move(handler));
    };
    bind(left.Get(), [this] { LeftBtn(); });
    bind(right.Get(), [this] { RightBtn(); });
    bind(lookBigMapBtn.Get(), [this] { LookBigMap(); });
    bind(quitBtn.Get(), [this] { QuitBigMap(); });
    bind(biaoCiBtn.Get(), [this] { ShowBiaoCi(); });
    bind(maximumBtn.Get(), [this] { MaximumOnClick(); });
    bind(collectionBtn.Get(), [this] { CollectOnClick(); });
    bind(contrastBtn.Get(), [this] { ContrastOnClick(); });
    bind(backMainWin.Get(), [this] {
        host::ViewObject* window = Window();
        if (window && shell::BackStack::Contains(window))
            shell::BackStack::Leave(window);  // runs Close, after the levels opened over it
        else
            Close();
    });
    Show(bigMapBg.Get(), false);
    ShowLabels();
}

// The window is shown before the lookup, so an unknown address leaves an empty window open and
// returns false. True means that the material was found and its pictures requested, not that one
// has arrived.
bool DetailView::Open(const std::string& url) {
    urlName = url;
    host::ViewObject* window = Window();
    if (window) {
        window->SetActive(true);
        shell::BackStack::Push(window, [this] { Close(); });
    }
    // Every opening starts empty: the main picture, the full view and the counter of the
    // material shown before do not stay under this one's rows.
    pictures_.Close();
    // The empty name clears the picture but leaves the view object's name as it was.
    ShowPicture(nullptr, {});
    if (BigRawImage) BigRawImage->texture = nullptr;
    Show(bigMapBg.Get(), false);
    if (imageStep) imageStep->text.clear();
    const auto found = JsonData::cacheData.find(url);
    const std::shared_ptr<JsonData::MaterialModel> material =
        found != JsonData::cacheData.end() ? found->second : nullptr;
    ShowLabels();
    if (!material) {
        // An unknown address still starts a new opening with no pictures, so that deliveries for
        // the previous material do not belong to the current one.
        opening_ = pictures_.Open(0);
        return false;
    }
    const std::vector<std::string> parts = detail::SplitPictureList(PictureListOf(*material));
    // The list must be opened before the loop, because cached pictures reach Arrived while the
    // loop is still running.
    opening_ = pictures_.Open(parts.size());
    const std::uint64_t opening = opening_;
    // The callback may run after this component is gone. It shares ownership of this flag and
    // tests it before touching `this`; the opening number is captured by value because a later
    // Open replaces the member.
    const std::shared_ptr<host::detail::Liveness> alive = Alive();
    for (const std::string& part : parts) {
        // A cached picture is delivered before Download returns.
        DownLoadManager::Download(
            PictureAddress(part),
            DownLoadManager::Callback([this, alive, opening](DownCache& record) {
                if (alive->alive) Arrived(opening, record);
            }),
            material, nullptr, nullptr, nullptr, true, 0);
    }
    return true;
}

void DetailView::Arrived(std::uint64_t opening, DownCache& record) {
    // An accepted picture is the last entry, which the next line relies on; a refused one changes
    // neither rows nor view.
    if (!pictures_.Accept(opening, record)) return;
    const auto& added = pictures_.pictures().back();
    if (record.mt) FillRows(*record.mt);
    // SortWhenComplete may reorder the list that `added` refers into, so `added` is read after it
    // only when it returned false.
    if (SortsPictures()) {
        // The index-0 picture shows at once; the rest wait for the order.
        if (pictures_.SortWhenComplete())
            ShowCurrent();
        else if (detail::PictureIndex(added.address) == 0)
            ShowPicture(added.picture, added.address);
    } else {
        ShowPicture(added.picture, added.address);
    }
    if (imageStep) imageStep->text = pictures_.Counter();
}

// The view object's name carries the address of the picture shown. An empty name means that only
// the texture changes.
void DetailView::ShowPicture(const host::PicturePtr& picture, const std::string& name) {
    host::RawImage* view = bigMap.Get();
    if (!view) return;
    view->texture = picture;
    if (!name.empty()) view->viewObject()->SetName(name);
}

// Used after a step or a completed sort: the view returns to normal size and position, so one
// picture's zoom or offset does not carry over to the next.
void DetailView::ShowCurrent() {
    if (const detail::PictureList::Picture* current = pictures_.Current())
        ShowPicture(current->picture, current->address);
    if (imageStep) imageStep->text = pictures_.Counter();
    ResetScale();
}

void DetailView::LeftBtn(host::ViewObject*) {
    if (pictures_.Previous()) ShowCurrent();
}

void DetailView::RightBtn(host::ViewObject*) {
    if (pictures_.Next()) ShowCurrent();
}

void DetailView::ResetScale() {
    if (!bigMap) return;
    host::ViewObject* view = bigMap->viewObject();
    view->SetLocalScale({1, 1, 1});
    view->SetAnchoredPosition({0, 0});
}

// Without a picture nothing opens and nothing is pushed. The full view takes the texture at the
// time of the click; a later step through the pictures changes the main view alone.
void DetailView::LookBigMap() {
    if (!bigMap || !bigMap->texture) return;
    if (BigRawImage) BigRawImage->texture = bigMap->texture;
    if (host::ViewObject* panel = bigMapBg.Get()) {
        panel->SetActive(true);
        shell::BackStack::Push(panel);
    }
}

void DetailView::QuitBigMap() {
    if (host::ViewObject* panel = bigMapBg.Get()) shell::BackStack::Leave(panel);
}

// `isMax` tells what the next click does, not what is shown now: true enlarges to kEnlargedScale
// and flips it to false, and the click after that returns to 1. Both directions move the picture
// back to its anchor.
void DetailView::MaximumOnClick() {
    if (!bigMap) return;
    const float scale = isMax ? kEnlargedScale : 1.0f;
    host::ViewObject* view = bigMap->viewObject();
    view->SetLocalScale({scale, scale, 1});
    view->SetAnchoredPosition({0, 0});
    isMax = !isMax;
}

// As with `isMax`, the flag is the state this click will apply; it flips last so that the overlay
// and the button colour agree.
void DetailView::ShowBiaoCi() {
    Show(biaoCi.Get(), isShowBiaoCi);
    if (host::ViewObject* button = biaoCiBtn.Get()) {
        // The button reads as pressed while the overlay is shown.
        if (auto* image = button->GetComponent<host::Image>())
            image->color = isShowBiaoCi ? host::Color::FromRgb(0x008FFF) : host::Color::White();
    }
    isShowBiaoCi = !isShowBiaoCi;
}

void DetailView::CollectOnClick() {
    // The hook may be absent or hold no function, hence the two tests before the call. Labels are
    // refreshed afterwards because they read shared data that the hook may have changed.
    if (Hook* hook = CollectHook(); hook && *hook && !urlName.empty()) (*hook)(urlName);
    ShowLabels();
}

void DetailView::ContrastOnClick() {
    if (Hook* hook = ContrastHook(); hook && *hook && !urlName.empty()) (*hook)(urlName);
    ShowLabels();
}

void DetailView::Close() {
    // Closing the list first keeps pictures that are still downloading from being shown in the
    // closed window.
    pictures_.Close();
    Show(bigMapBg.Get(), false);
    host::ViewObject* window = Window();
    if (!window) return;
    // Forget is used here because Leave runs Close for this window and would come back into this
    // method.
    shell::BackStack::Forget(window);
    window->SetActive(false);
}

host::ViewObject* DetailView::Window() {
    return Win ? Win.Get() : Self();
}

// Drops the pictures and the stack entry without hiding anything. Only a configured Win is
// considered, not the component's own object that Window() falls back to.
void DetailView::Forget() {
    pictures_.Close();
    if (host::ViewObject* window = Win ? Win.Get() : nullptr) shell::BackStack::Forget(window);
}

// The first match in list order wins, and an entry's own name is tried before its children. Empty
// references are skipped; null means that the layout has no such row.
host::ViewObject* DetailView::Row(const std::string& name) const {
    for (const auto& entry : Datas) {
        if (!entry) continue;
        if (entry->name() == name) return entry.Get();
        // A label with "/" cannot be a path: the list may name the row's holder instead.
        if (host::ViewObject* row = entry->FindChild(name)) return row;
    }
    return nullptr;
}

void DetailView::FillRows(const JsonData::MaterialModel& m) {
    const detail::PriceRows prices =
        detail::PriceRowsFor(JsonData::Viewguideprice, JsonData::Viewpricerange);
    // `row.name` is both the key that finds the object and the Chinese label, so the lookup stays
    // the same in English and renaming a row means renaming its object too. Rows missing from the
    // layout are passed over.
    for (const detail::Row& row : RowsOf(m)) {
        host::ViewObject* object = Row(row.name);
        if (!object) continue;
        if (host::Text* data = TextOf(object, "Data")) data->text = row.value;
        if (host::Text* label = TextOf(object, "Label"))
            label->text = JsonData::isChinese ? row.name : row.english;
        // A row's parent holds the row and its label; the price rows show by the rights.
        host::ViewObject* holder = object->parent() ? object->parent() : object;
        if (row.name == detail::kGuidePriceRow) Show(holder, prices.guide);
        if (row.name == detail::kPriceRangeRow) Show(holder, prices.range);
        if (row.name == detail::kBothPricesRow) Show(holder, prices.both);
    }
}

void DetailView::SetLabel(host::ViewObject* button, const char* chinese, const char* english) {
    if (host::Text* text = TextOf(button, "Text"))
        text->text = JsonData::isChinese ? chinese : english;
}

// Collected is a flag on the cached material, while picked for contrast means that the address is
// a key in contrastTexture. An address found in neither gets the two "add" labels.
void DetailView::ShowLabels() {
    const auto found = JsonData::cacheData.find(urlName);
    const bool collected =
        found != JsonData::cacheData.end() && found->second && found->second->isCollect;
    SetLabel(collectionBtn.Get(), collected ? "取消收藏" : "加入收藏",
             collected ? "Cancel collection" : "Add collection");
    const bool picked = JsonData::contrastTexture.find(urlName) != JsonData::contrastTexture.end();
    SetLabel(contrastBtn.Get(), picked ? "取消对比" : "加入对比",
             picked ? "Cancel comparison" : "Add contrast");
}

void DetailView::TrackSwipe() {
    // With no finger or several fingers down the call returns early and leaves the swipe state
    // untouched.
    if (host::Input::touchCount() != 1) return;
    const host::Touch touch = host::Input::GetTouch(0);
    if (touch.began) {
        swiping_ = true;
        swipe_ = 0;
    }
    // Moves count only after a touch whose start was seen here. They are summed with their sign,
    // so moves of +30 and -10 give 20, and going back cancels a swipe.
    if (!swiping_) return;
    if (touch.phase == host::TouchPhase::Moved) swipe_ += touch.deltaPosition.x;
    if (touch.phase == host::TouchPhase::Ended) {
        swiping_ = false;
        // A drag to the right steps back and one to the left steps forward. A sum exactly at the
        // limit does neither.
        if (swipe_ > kSwipePixels)
            LeftBtn();
        else if (swipe_ < -kSwipePixels)
            RightBtn();
    }
    if (touch.phase == host::TouchPhase::Canceled) swiping_ = false;
}

// T is the concrete browser, which the singleton description needs; the fields themselves are
// members of the shared base, so both browsers have the same configurable set.
template <class T>
void DescribeDetailView(host::FieldTable<T>& t) {
    shell::DescribeSingleton(t);
    t.Add("bigMap", &DetailView::bigMap)
        .Add("imageStep", &DetailView::imageStep)
        .Add("left", &DetailView::left)
        .Add("right", &DetailView::right)
        .Add("lookBigMapBtn", &DetailView::lookBigMapBtn)
        .Add("bigMapBg", &DetailView::bigMapBg)
        .Add("BigRawImage", &DetailView::BigRawImage)
        .Add("quitBtn", &DetailView::quitBtn)
        .Add("biaoCi", &DetailView::biaoCi)
        .Add("biaoCiBtn", &DetailView::biaoCiBtn)
        .Add("maximumBtn", &DetailView::maximumBtn)
        .Add("collectionBtn", &DetailView::collectionBtn)
        .Add("contrastBtn", &DetailView::contrastBtn)
        .Add("Datas", &DetailView::Datas)
        .Add("backMainWin", &DetailView::backMainWin)
        .Add("Win", &DetailView::Win);
}

// True means that a browser for the current kind exists and was asked to open. It does not tell
// whether the address was known, as the result of DownBigMap is not used.
bool OpenDetail(const std::string& url) {
    switch (JsonData::mathType) {
        case JsonData::MathType::YangPin:
            if (ImageManagerYangPin* samples = ImageManagerYangPin::GetInstance()) {
                samples->DownBigMap(url);
                return true;
            }
            return false;
        case JsonData::MathType::HuaWen:
            if (ImageManager* patterns = ImageManager::GetInstance()) {
                patterns->DownBigMap(url);
                return true;
            }
            return false;
        default:
            return false;
    }
}

void RegisterDetailBrowsers() {
    host::RegisterComponent<ImageManagerYangPin>("ImageManagerYangPin",
                                                 [](auto& t) { DescribeDetailView(t); });
    host::RegisterComponent<ImageManager>("ImageManager", [](auto& t) { DescribeDetailView(t); });
}

}  // namespace browse

// The language is read at each call, so a switch reaches the rows when they are next filled.
std::vector<browse::detail::Row> ImageManagerYangPin::RowsOf(
    const JsonData::MaterialModel& m) const {
    return browse::detail::SampleRows(m, JsonData::isChinese);
}

std::vector<browse::detail::Row> ImageManager::RowsOf(const JsonData::MaterialModel& m) const {
    return browse::detail::PatternRows(m, JsonData::isChinese);
}
