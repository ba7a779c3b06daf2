/*
 * Carries out a click on an item of the category tree: the ids in the item's key choose a section,
 * its window or page, and the request whose answer fills a pager or the colour tiles. Clicks that
 * ask for new results take a number from a counter shared by all items, and the callbacks made
 * afterwards carry it. An answer or picture with an older number is dropped, so a slow reply
 * cannot overwrite the results of a later click. The number must therefore be taken before a
 * callback is wrapped.
 */
#include "browse/ItemScript1.h"

#include <algorithm>

#include "account/MainWindow.h"
#include "browse/ColourTiles.h"
#include "browse/LeafActions.h"
#include "browse/NotificationHubs.h"
#include "browse/PageHuaWen.h"
#include "browse/PageLinYu.h"
#include "browse/PageYangPin.h"
#include "browse/PhoneGrid.h"
#include "browse/TileKey.h"
#include "browse/TilePlacement.h"
#include "host/Graphics.h"
#include "host/Registration.h"
#include "platform/Log.h"
#include "shell/BackStack.h"

namespace {

constexpr const char* kTrendsHint[] = {"流行趋势将在这里展示，敬请期待",
                                       "Trends will be shown here soon"};
constexpr const char* kNoCardsHint[] = {"这个分类暂时没有色卡",
                                        "No colour cards in this category yet"};

// Index 0 of such a pair is the Chinese text and index 1 the English one.
const char* InLanguage(const char* const (&texts)[2]) {
    return JsonData::isChinese ? texts[0] : texts[1];
}

// The company-information page of a node id of the catalogue (none: keep the page before).
const char* CompanyPageOf(std::int32_t id) {
    switch (id) {
        case 2:
            return "公司视频";
        case 7:
            return "产品视频";
        case 9:
            return "公司简介";
        case 10:
            return "企业文化";
        case 11:
            return "资质荣誉";
        default:
            return nullptr;
    }
}

}  // namespace

// Subscribed just while enabled; OnDisable must remove the same handler, or a disabled item would
// go on receiving the event.
void ItemScript1::OnEnable() {
    UIEvent::SetBtnState.Add(this, &ItemScript1::SetBtnState);
}

void ItemScript1::OnDisable() {
    UIEvent::SetBtnState.Remove(this, &ItemScript1::SetBtnState);
}

void ItemScript1::Bind(host::TreeView* view, int itemId) {
    view_ = host::Ref<host::TreeView>(view);
    itemId_ = itemId;
}

// Looked up by id at each use instead of keeping a pointer to the tree item. Null when the view is
// gone, so callers have to check.
host::TreeViewItem* ItemScript1::item() const {
    host::TreeView* view = view_.Get();
    return view ? view->FindById(itemId_) : nullptr;
}

// Gives the text of the first child of "Icon" that is not the "Glyph" and has a Text component, or
// an empty string. ShowOnly uses it as the window's title.
std::string ItemScript1::IconText() const {
    host::ViewObject* icon = viewObject()->Find("Icon");
    if (!icon) return {};
    for (host::ViewObject* child : icon->children())
        if (child->name() != "Glyph")
            if (auto* text = child->GetComponent<host::Text>()) return text->text;
    return {};
}

template <class R>
std::function<void(NetWork::Answer<R>)> ItemScript1::Within(
    void (ItemScript1::*op)(const Answer<R>&)) {
    // The click number is copied when the callback is made and compared when it runs. If click 5
    // sends a request and another item's click becomes 6, the answer to 5 finds 6 in `clicks_` and
    // is dropped. The Ref covers an item destroyed in the meantime.
    return [self = host::Ref<ItemScript1>(this), click = click_, op](Answer<R> answer) {
        ItemScript1* item = self.Get();
        if (item && click == clicks_) (item->*op)(answer);
    };
}

DownLoadManager::Callback ItemScript1::WithinPicture(
    void (ItemScript1::*op)(DownLoadManager::DownCache&)) {
    // Pictures are asked for while an answer is handled, so they carry the same click number as
    // that answer and go stale together with it.
    return DownLoadManager::Callback(
        [self = host::Ref<ItemScript1>(this), click = click_, op](DownLoadManager::DownCache& r) {
            ItemScript1* item = self.Get();
            if (item && click == clicks_) (item->*op)(r);
        });
}

void ItemScript1::OnItemClicked() {
    if (vs) vs->SetActive(false);
    const auto ids = browse::ParseTileKey(mData);
    if (!ids) {
        platform::Log::Warning("category tree: the item \"" + mData + "\" has no id path");
        return;
    }
    one = (*ids)[0];
    // Levels missing from the path become 0, and these zeros are sent on in the requests.
    two = ids->size() > 1 ? (*ids)[1] : 0;
    three = ids->size() > 2 ? (*ids)[2] : 0;
    // `four` keeps its earlier value on a shorter path, so it may be read just when the path has
    // four ids, as Samples does.
    if (ids->size() > 3) four = (*ids)[3];
    host::TreeView* view = view_.Get();
    host::TreeViewItem* self = item();
    if (ids->size() == 1) {
        // Collapsing comes first, or it would close the item expanded below. Top-level presses
        // alternate: one expands the item, the next leaves the whole tree collapsed.
        if (view) view->CollapseAll();
        if (isDown) {
            if (view) view->SetExpanded(self, true);
            UIEvent::SetBtnState.Raise();
            isDown = false;
        } else {
            isDown = true;
        }
    } else {
        // A press on a deeper item sets the flag again, so the next top-level press expands.
        isDown = true;
        if (view && self) view->SetExpanded(self, !self->expanded);
    }
    // False means that the path is too short to show anything yet: the tree stays open for the
    // user to choose a deeper level.
    if (!Dispatch(ids->size(), NetWork::GetInstance())) return;
    if (tree) tree->SetActive(false);
}

void ItemScript1::NewResults() {
    // The number rises before the downloads are ended, so a callback that still runs during the
    // stop is already stale.
    click_ = ++clicks_;
    DownLoadManager::TerminationDown();
}

// Returns true when the tree may be hidden, which includes ids without a case here. `net` may be
// null: the windows still change, but no request is sent.
bool ItemScript1::Dispatch(std::size_t ids, NetWork* net) {
    switch (one) {
        case 1:
            return Patterns(ids, net);
        case 12:
            return Samples(ids, net);
        case 46:
            return ColourCards(ids, net);
        case 56:
            return Company(ids);
        case 57:
            return Collections(ids);
        case 58:
            if (mine) mine->SetActive(true);
            ShowOnly(search.Get());
            return true;
        case 59:
            // ShowOnly ignores null, so a `subjects` list too short for this index leaves the
            // screen as it is.
            ShowOnly(subjects.size() > kThreeDWindow ? subjects[kThreeDWindow].Get() : nullptr);
            LeafActions::clearPageState.Raise();
            return true;
        case 1003:
            if (mine) mine->SetActive(true);
            ShowOnly(set.Get());
            return true;
        default:
            return true;
    }
}

bool ItemScript1::Patterns(std::size_t ids, NetWork* net) {
    if (ids < 3) return false;
    // Has to stand before Within, which copies `click_`: with the old number the answer to this
    // very request would be dropped.
    NewResults();
    JsonData::mathType = JsonData::MathType::HuaWen;
    JsonData::EnterSection(JsonData::MathType::HuaWen);
    ShowOnly(subjects.size() > kPatternWindow ? subjects[kPatternWindow].Get() : nullptr);
    if (net)
        net->Create(net->PostMaterialModel(Within(&ItemScript1::PostMaterialModelAnalysis), one,
                                           two, three, 0, "", 0));
    return true;
}

bool ItemScript1::Samples(std::size_t ids, NetWork* net) {
    if (ids < 3) return false;
    JsonData::mathType = JsonData::MathType::YangPin;
    if (JsonData::isYangPing) {
        JsonData::stepCount = 0;
        JsonData::contrastTexture.clear();
        // The set holds no pattern now, and the next pattern category must not add patterns
        // to the samples picked from here on.
        JsonData::isHuaWen = true;
    }
    if (two == 28) {
        JsonData::mathType = JsonData::MathType::LingYu;
        // Under 29 a fourth id is needed, while other third ids are requested directly: 12, 28, 29
        // waits with the tree open, 12, 28, 30 asks for 30, and 12, 28, 29, 31 asks for 31.
        if (ids < 4 && three == 29) return false;
        NewResults();
        if (net)
            net->Create(net->PostProductModel(Within(&ItemScript1::PostMaterialModelAnalysisLinYu),
                                              ids >= 4 ? four : three));
    } else {
        NewResults();
        if (net)
            net->Create(net->PostMaterialModel(
                Within(&ItemScript1::PostMaterialModelAnalysisYangPin), one, two, three, 0, "", 0));
    }
    ShowOnly(subjects.size() > kSampleWindow ? subjects[kSampleWindow].Get() : nullptr);
    return true;
}

bool ItemScript1::ColourCards(std::size_t ids, NetWork* net) {
    if (ids < 2) return false;
    host::ViewObject* window =
        subjects.size() > kColourWindow ? subjects[kColourWindow].Get() : nullptr;
    if (two == 47 || two == 48) {
        // 47 is content with two ids and sends 0 as the third; 48 waits for a real third one.
        if (two == 48 && ids < 3) return false;
        NewResults();
        ShowOnly(window);
        // Clears a hint left by an earlier category, which would otherwise stand there until the
        // answer comes.
        ShowColourHint("");
        if (net)
            net->Create(net->PostColorCard(Within(&ItemScript1::FreshScorllImageColorCard), one,
                                           two, three));
        return true;
    }
    if (two == 55) {
        // The trends have no screen yet: the colour window says so.
        NewResults();
        ShowOnly(window);
        // No request is sent on this path, so no answer will remove the old tiles; they have to go
        // here, or they would stay beside the hint.
        browse::DestroyActiveChildren(contentImgCard.Get());
        uiLists.clear();
        ShowColourHint(InLanguage(kTrendsHint));
    }
    return true;
}

bool ItemScript1::Company(std::size_t ids) {
    if (ids < 2) return false;
    if (mine) mine->SetActive(true);
    ShowOnly(company.Get());
    if (const char* page = CompanyPageOf(two)) name = page;
    return true;
}

bool ItemScript1::Collections(std::size_t ids) {
    if (ids < 2) return false;
    if (mine) mine->SetActive(true);
    ShowOnly(collect.Get());
    return true;
}

// Sorts the screens into windows (patterns and samples) and pages (the other subjects and the four
// page objects). Showing a window hides all the others; showing a page hides just the other pages,
// so the window beneath stays active and is there again when the page closes. Null changes
// nothing.
void ItemScript1::ShowOnly(host::ViewObject* shown) {
    if (!shown) return;
    std::vector<host::ViewObject*> windows, pages;
    for (std::size_t i = 0; i < subjects.size(); ++i)
        if (host::ViewObject* s = subjects[i].Get())
            (i == kPatternWindow || i == kSampleWindow ? windows : pages).push_back(s);
    for (const host::Ref<host::ViewObject>* p : {&company, &collect, &search, &set})
        if (host::ViewObject* page = p->Get()) pages.push_back(page);
    const bool isWindow = std::find(windows.begin(), windows.end(), shown) != windows.end();
    for (host::ViewObject* o : pages)
        if (o != shown) o->SetActive(false);
    if (isWindow)
        for (host::ViewObject* o : windows)
            if (o != shown) o->SetActive(false);
    shown->SetActive(true);
    SetTitle(shown, IconText());
    // Just pages become a level of the back stack; the two windows are what lies under them. The
    // "Back" child is optional.
    if (!isWindow) {
        if (host::ViewObject* back = shown->FindChild("Back"))
            shell::BackStack::BindBackControl(back, shown);
        shell::BackStack::Push(shown);
    }
}

void ItemScript1::SetTitle(host::ViewObject* window, const std::string& text) const {
    // The title sits at "BG/Name" in some windows and in a child "Title" in others; a window with
    // neither keeps its look.
    host::ViewObject* title = window->Find("BG/Name");
    if (!title) title = window->FindChild("Title");
    if (!title) return;
    if (auto* label = title->GetComponent<host::Text>()) label->text = text;
}

void ItemScript1::ShowColourHint(const std::string& hint) {
    host::ViewObject* window =
        subjects.size() > kColourWindow ? subjects[kColourWindow].Get() : nullptr;
    host::ViewObject* empty = window ? window->FindChild("Empty") : nullptr;
    if (!empty) return;
    // An empty hint hides the object, so passing "" is the way to clear it.
    empty->SetActive(!hint.empty());
    browse::SetLabel(empty, "Text", hint);
}

// Asks for samples without a click on the tree. It takes a new number, so answers to earlier
// clicks are dropped, but unlike NewResults it does not end running downloads, and it opens no
// window.
void ItemScript1::SetState() {
    click_ = ++clicks_;
    JsonData::mathType = JsonData::MathType::YangPin;
    if (NetWork* net = NetWork::GetInstance())
        net->Create(net->PostMaterialModel(Within(&ItemScript1::PostMaterialModelAnalysisYangPin),
                                           12, 0, 0, 0, "", 0));
}

void ItemScript1::PostMaterialModelAnalysis(const Answer<JsonData::ThreeData>& answer) {
    // Stored first, so that whatever the next two calls run finds this answer in the shared data
    // and not the previous category's.
    JsonData::jsonDataProoging = answer;
    MainWindow::UpdateImage();
    if (PageHuaWen* pager = PageHuaWen::GetInstance()) pager->FreshScorllImage(answer);
}

void ItemScript1::PostMaterialModelAnalysisYangPin(const Answer<JsonData::ThreeData>& answer) {
    JsonData::jsonDataProoging = answer;
    if (PageYangPin* pager = PageYangPin::GetInstance()) pager->FreshScorllImage(answer);
}

// This answer has another type and goes to the pager alone; jsonDataProoging keeps what it held.
void ItemScript1::PostMaterialModelAnalysisLinYu(
    const Answer<JsonData::MaterialcategoryBookModelData>& answer) {
    if (PageLinYu* pager = PageLinYu::GetInstance()) pager->FreshScorllImage(answer);
}

void ItemScript1::FreshScorllImageColorCard(const Answer<JsonData::ColorList>& answer) {
    // Tile positions are counted from 1 for each answer, so the counter restarts here. The old
    // tiles go even when the answer is missing or empty, and the hint then takes their place.
    count = 0;
    browse::DestroyActiveChildren(contentImgCard.Get());
    uiLists.clear();
    const bool none = !answer || !answer->data || answer->data->empty();
    ShowColourHint(none ? InLanguage(kNoCardsHint) : "");
    if (none) return;
    // Each card gets its own shared copy, because one that waits for its picture is finished in
    // DownData, after this answer has been handled.
    for (const JsonData::ColorData& card : *answer->data)
        FreshScorllImageData(std::make_shared<JsonData::ColorData>(card));
}

void ItemScript1::FreshScorllImageData(const std::shared_ptr<JsonData::ColorData>& card) {
    if (!card) return;
    ++count;
    h = browse::GridRows(count);
    // A card with a picture to fetch stops here and gets its tile in DownData; the others are
    // placed at once and show their colour value.
    if (browse::AwaitsColourPicture(card, WithinPicture(&ItemScript1::DownData))) return;
    host::ViewObject* tile =
        browse::PlaceColourTile({contentImgCard.Get(), itemTemplateImgCard.Get(), cardTileHeight,
                                 false, &resolutionProportion},
                                count, uiLists, h);
    if (!tile) return;
    browse::ShowColourValue(tile, *card->ColourValue);
    browse::CompleteColourTile(tile, card, nullptr);
}

void ItemScript1::DownData(DownLoadManager::DownCache& record) {
    // The card travels with the download record; a record without one has no tile to fill.
    const std::shared_ptr<JsonData::ColorData> card = record.ColorData;
    if (!card) return;
    host::ViewObject* tile =
        browse::PlaceColourTile({contentImgCard.Get(), itemTemplateImgCard.Get(), cardTileHeight,
                                 false, &resolutionProportion},
                                count, uiLists, h);
    if (!tile) return;
    // The picture is put on the tile first, as the argument is evaluated before the call, and its
    // result is handed on; a tile showing a plain colour value passes null there instead.
    browse::CompleteColourTile(tile, card, browse::ShowColourPicture(tile, *card, record));
}

namespace browse {
void RegisterItemScript1() {
    // Each string is the name its field is registered under. Working state such as `count`, `h`
    // and `uiLists` is not registered.
    host::RegisterComponent<ItemScript1>("ItemScript1", [](auto& t) {
        t.Add("subjects", &ItemScript1::subjects)
            .Add("tree", &ItemScript1::tree)
            .Add("mine", &ItemScript1::mine)
            .Add("set", &ItemScript1::set)
            .Add("collect", &ItemScript1::collect)
            .Add("search", &ItemScript1::search)
            .Add("company", &ItemScript1::company)
            .Add("vs", &ItemScript1::vs)
            .Add("contentImg", &ItemScript1::contentImg)
            .Add("itemTemplateImg", &ItemScript1::itemTemplateImg)
            .Add("contentImgCard", &ItemScript1::contentImgCard)
            .Add("itemTemplateImgCard", &ItemScript1::itemTemplateImgCard)
            .Add("cardTileHeight", &ItemScript1::cardTileHeight);
    });
}
}  // namespace browse
