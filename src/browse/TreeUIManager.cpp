/*
 * Grows the category tree as answers arrive from the network and keeps the card's shape in step
 * with the tree. NetWork hands roots to UpdateData, which appends them and asks for their
 * children; Children appends each answer's entries and asks for the next level, so branches fill
 * independently and in any order. The id path stored as an item's data ties this together: it
 * rejects duplicates and is the key for lookups. Requests carry an item's numeric id instead of a
 * pointer, and it is looked up again when the answer comes. Start must record the card's rectangle
 * before Update can fold it.
 */
#include "browse/TreeUIManager.h"

#include <functional>
#include <map>

#include "browse/DisplayNames.h"
#include "browse/ItemScript1.h"
#include "host/Graphics.h"
#include "host/Registration.h"
#include "platform/Log.h"
#include "shell/ClickBinding.h"

namespace {

// The icon's ground: the accent on the roots, a faint grey below them.
constexpr host::Color kRootIconBack = host::Color::FromRgb(0x008FFF);
constexpr host::Color kChildIconBack = host::Color::FromRgb(0xC3C7CE);

// The item's data (its id path), kept in the control's user data.
std::string DataOf(const host::TreeViewItem* item) {
    // The pointer form of any_cast yields null when the user data is empty or holds another type,
    // so such items read as an empty path instead of throwing.
    const auto* data = item ? std::any_cast<std::string>(&item->userData) : nullptr;
    return data ? *data : std::string();
}

// Looks only at direct children, which is enough because a child's data starts with its parent's
// path. The parent must not be null.
host::TreeViewItem* ChildWithData(host::TreeViewItem* parent, const std::string& data) {
    for (const auto& child : parent->children)
        if (DataOf(child.get()) == data) return child.get();
    return nullptr;
}

// English falls back to Chinese when it is missing, but in Chinese mode a missing name gives an
// empty string even if an English one exists. The result refers to one of the arguments or to the
// static empty string, so it must not outlive the entry it was picked from.
const std::string& Pick(const JsonData::String& chinese, const JsonData::String& english) {
    static const std::string none;
    const JsonData::String& chosen = JsonData::isChinese ? chinese : english;
    if (chosen) return *chosen;
    return chinese ? *chinese : none;
}

// A label without the spaces and ideographic spaces that indent its level.
std::string WithoutIndent(const std::string& label) {
    // An ideographic space takes three bytes in UTF-8, so it is matched and skipped as a whole.
    // For a level 4 label, `at` goes 0, 1, 2, 5, 8 and the text from byte 8 on is returned. Spaces
    // inside the name stay, because the loop stops at the first other character.
    static const std::string ideographic = "\u3000";
    std::size_t at = 0;
    while (at < label.size()) {
        if (label[at] == ' ')
            ++at;
        else if (label.compare(at, ideographic.size(), ideographic) == 0)
            at += ideographic.size();
        else
            break;
    }
    return label.substr(at);
}

// The first name stored under a key wins; later ones, even if different, are ignored.
void AddIfAbsent(OrderedMap<std::string, std::string>& map, const std::string& key,
                 const std::string& value) {
    if (!map.contains(key)) map.emplace(key, value);
}

}  // namespace

void TreeUIManager::Awake() {
    MonoSingleton::Awake();
    // A second tree that is not the singleton instance must not take over the hand-off hook.
    if (GetInstance() != this) return;
    // The hook looks the instance up on each call instead of capturing `this`, so a category that
    // arrives while there is no tree is dropped.
    NetWork::handOffTopCategory = [](std::int32_t id, const std::string& name) {
        if (TreeUIManager* tree = GetInstance()) tree->UpdateData(id, name);
    };
}

// Subscribes to the clicks and records the card's unfolded rectangle. Update later overwrites the
// live rectangle, so this copy is the only source for unfolding.
void TreeUIManager::Start() {
    if (host::TreeView* view = mTreeView.Get())
        clickSubscription_ = static_cast<int>(
            view->onItemClick.Add([this](host::TreeViewItem* item) { OnClick(item); }));
    const host::ViewObject* card = viewObject();
    unfolded_ = {card->anchorMin(), card->anchorMax(), card->pivot(), card->anchoredPosition(),
                 card->sizeDelta()};
    if (host::ViewObject* h = header.Get())
        shell::BindClick(h, [this] {
            // The tree's own active state decides the direction: a visible tree is folded, a
            // hidden one shown. Only the tree object changes here; Update adjusts the card on its
            // next run.
            host::TreeView* view = mTreeView.Get();
            if (view) Fold(view->viewObject()->activeSelf());
        });
}

void TreeUIManager::Fold(bool folded) {
    if (host::TreeView* view = mTreeView.Get()) view->viewObject()->SetActive(!folded);
}

void TreeUIManager::Update() {
    // The card and its header's glyph follow the tree, whoever folded it.
    host::TreeView* view = mTreeView.Get();
    if (!view) return;
    const bool folded = !view->viewObject()->activeSelf();
    // Work is done only on a change of state. As `folded_` starts false, a tree that is already
    // hidden at the first Update is folded then.
    if (folded == folded_) return;
    folded_ = folded;
    host::ViewObject* card = viewObject();
    // The top edge lies above the pivot by the share of the height over it. With position.y -100,
    // height 600 and pivot.y 0.5, top is -100 + 600 * 0.5 = 200. Setting the pivot to 1 makes the
    // position mean the top edge itself, so the smaller height is taken off at the bottom.
    if (folded) {
        // The header alone, where the card's top edge was.
        const float top = unfolded_.position.y + unfolded_.size.y * (1 - unfolded_.pivot.y);
        card->SetAnchors({unfolded_.anchorMin.x, 1}, {unfolded_.anchorMax.x, 1});
        card->SetPivot({unfolded_.pivot.x, 1});
        card->SetAnchoredPosition({unfolded_.position.x, top});
        card->SetSizeDelta({unfolded_.size.x, foldedHeight});
    } else {
        card->SetAnchors(unfolded_.anchorMin, unfolded_.anchorMax);
        card->SetPivot(unfolded_.pivot);
        card->SetAnchoredPosition(unfolded_.position);
        card->SetSizeDelta(unfolded_.size);
    }
    host::ViewObject* fold = header ? header->FindChild("Fold") : nullptr;
    if (auto* glyph = fold ? fold->GetComponent<host::Text>() : nullptr)
        glyph->text = folded ? host::TreeView::kCollapsedGlyph : host::TreeView::kExpandedGlyph;
}

// The click handler captures `this`, so it has to leave the view's event before this object goes.
// The hook is cleared only by the instance that owns it; otherwise destroying a duplicate would
// cut the live tree off from its roots.
void TreeUIManager::OnDestroy() {
    if (host::TreeView* view = mTreeView.Get())
        view->onItemClick.Remove(
            static_cast<host::Event<host::TreeViewItem*>::Id>(clickSubscription_));
    if (GetInstance() == this) NetWork::handOffTopCategory = nullptr;
    MonoSingleton::OnDestroy();
}

const char* TreeUIManager::IconGlyph(const std::string& iconName) {
    static const std::map<std::string, const char*> glyphs = {
        {"花纹", "format_paint"},      {"样品", "layers"},
        {"色卡", "palette"},           {"信息", "business"},
        {"3D数字样品", "3d_rotation"}, {"搜索", "search"},
        {"收藏", "favorite_border"},   {"设置", "settings"}};
    const auto glyph = glyphs.find(iconName);
    // An unknown icon name falls back to the generic "image" glyph, so a row is never given an
    // empty one.
    return glyph == glyphs.end() ? "image" : glyph->second;
}

// Creates the item, then dresses its row. Null means there is no tree view; an item without a row
// is still returned, undressed, so callers must check `row` before using it. Duplicates are not
// checked here: callers look for the data first.
host::TreeViewItem* TreeUIManager::Append(host::TreeViewItem* parent, const std::string& label,
                                          const std::string& data, const std::string& iconName,
                                          bool bold) {
    host::TreeView* view = mTreeView.Get();
    if (!view) return nullptr;
    host::TreeViewItem* item = view->AddItem(parent, label);
    item->name = data;
    // The path has to be stored as a std::string, the exact type DataOf casts to; a string literal
    // put here would make the item impossible to find.
    item->userData = data;
    ++mNewItemCount;
    // The rows are rebuilt before the new item's row is asked for.
    view->Rebuild();
    host::ViewObject* row = view->RowOf(item);
    if (!row) return item;
    // The item's own id is the part after the last underscore: "12_17_18" gives "18", while a root
    // such as "12" has no underscore and is used whole.
    const std::size_t cut = data.rfind('_');
    const std::string id = cut == std::string::npos ? data : data.substr(cut + 1);
    if (hint) hint->SetActive(false);
    if (host::ViewObject* icon = row->Find("Icon"))
        if (auto* back = icon->GetComponent<host::Image>())
            back->color = parent ? kChildIconBack : kRootIconBack;
    if (host::ViewObject* glyph = row->Find("Icon/Glyph"))
        if (auto* text = glyph->GetComponent<host::Text>()) {
            text->text = IconGlyph(iconName);
            text->color = host::Color{1, 1, 1, 1};
        }
    if (host::ViewObject* iconText = row->Find("Icon/Text")) {
        // The object is named with the bare id, while the item itself is named with the full path.
        iconText->SetName(id);
        if (auto* text = iconText->GetComponent<host::Text>()) {
            text->text = WithoutIndent(label);
            text->fontStyle = bold ? host::FontStyle::Bold : host::FontStyle::Normal;
        }
    }
    if (auto* script = row->GetComponent<ItemScript1>()) {
        script->mData = data;
        script->iconName = iconName;
        // The script is bound by the control's item id, the same number that OnClick records as
        // the selection.
        script->Bind(view, item->id);
    }
    return item;
}

// Searches depth first, each item before its children, and returns the first match. The walk goes
// through std::function because a lambda cannot call itself by its own name.
host::TreeViewItem* TreeUIManager::FindByData(const std::string& data) const {
    host::TreeView* view = mTreeView.Get();
    if (!view) return nullptr;
    std::function<host::TreeViewItem*(const std::vector<std::unique_ptr<host::TreeViewItem>>&)>
        walk = [&](const auto& list) -> host::TreeViewItem* {
        for (const auto& i : list) {
            if (DataOf(i.get()) == data) return i.get();
            if (auto* found = walk(i->children)) return found;
        }
        return nullptr;
    };
    return walk(view->rootItems());
}

ItemScript1* TreeUIManager::ScriptOf(const host::TreeViewItem* item) const {
    host::TreeView* view = mTreeView.Get();
    host::ViewObject* row = view ? view->RowOf(item) : nullptr;
    return row ? row->GetComponent<ItemScript1>() : nullptr;
}

// Turns the token of a request back into an item. The token must hold exactly an int; another
// type, or an id the view no longer knows, gives null, and the answer is then ignored by the
// callers.
host::TreeViewItem* TreeUIManager::ItemOf(const NetWork::Item& item) const {
    const int* id = std::any_cast<int>(&item);
    host::TreeView* view = mTreeView.Get();
    return id && view ? view->FindById(*id) : nullptr;
}

// Handles one root. Ids outside the list are dropped silently and a root that is already in the
// tree is kept as it is, so a repeated hand-off neither adds a second root nor repeats its
// requests.
void TreeUIManager::UpdateData(std::int32_t id, const std::string& given) {
    const std::string data = std::to_string(id);
    // A root without a name in the current language shows its Chinese one.
    const auto chinese = JsonData::chineseDic.find(data);
    const std::string name =
        given.empty() && chinese != JsonData::chineseDic.end() ? chinese->second : given;
    switch (id) {
        case 1:
        case 12:
        case 46:
        case 56:
        case 57:
        case 58:
        case 59:
            break;
        default:
            return;  // not a section of this tree
    }
    if (FindByData(data)) {
        platform::Log::Warning("category tree: root " + data + " came again and is kept once");
        return;
    }
    NetWork* net = NetWork::GetInstance();
    switch (id) {
        case 1:
        case 12:
        case 46: {
            host::TreeViewItem* root = Append(nullptr, name, data,
                                              id == 1    ? "花纹"
                                              : id == 12 ? "样品"
                                                         : "色卡",
                                              true);
            if (root) flowers.push_back(root);
            // A null root needs no check here, since RequestChildren returns at once for it.
            RequestChildren(root, id, Level::Two);
            return;
        }
        case 56: {
            host::TreeViewItem* root = Append(nullptr, name, data, "信息", true);
            if (!root) return;
            flowers.push_back(root);
            // Without a NetWork instance the root stays in the tree with no children. The callback
            // holds a Ref and checks it, because the tree may be destroyed before the answer
            // comes.
            if (net)
                net->Create(net->GetCpmpanyInformation(
                    [tree = host::Ref<TreeUIManager>(this)](auto answer,
                                                            const NetWork::Item& item) {
                        if (TreeUIManager* t = tree.Get()) t->BuildCompanyInformation(answer, item);
                    },
                    root->id));
            return;
        }
        case 59:
            if (host::TreeViewItem* root = Append(nullptr, name, data, "3D数字样品", true))
                flowers.push_back(root);
            return;
        case 58: {
            if (host::TreeViewItem* root = Append(nullptr, name, data, "搜索", true))
                flowers.push_back(root);
            // The settings item has no category of its own in the switch above, so it comes along
            // with the search root. Its names are added to both dictionaries, whatever the current
            // language.
            const std::string settings = std::to_string(kSettingsId);
            if (FindByData(settings)) return;
            AddIfAbsent(JsonData::chineseDic, settings, "设置");
            AddIfAbsent(JsonData::englishDic, settings, "Settings");
            if (host::TreeViewItem* item = Append(
                    nullptr, JsonData::isChinese ? "设置" : "Settings", settings, "设置", true))
                flowers.push_back(item);
            return;
        }
        case 57: {
            host::TreeViewItem* root = Append(nullptr, name, data, "收藏", true);
            if (!root) return;
            flowers.push_back(root);
            struct Fixed {
                const char* id;
                const char* chinese;
                const char* english;
            };
            for (const Fixed& f : {Fixed{"1001", "数字产品", "Digital products"},
                                   Fixed{"1000", "数字花纹", "Digital pattern"},
                                   Fixed{"1002", "数字色彩", "Digital color"}}) {
                AddIfAbsent(JsonData::chineseDic, f.id, f.chinese);
                AddIfAbsent(JsonData::englishDic, f.id, f.english);
                // The path keeps the parent's part, for example "57_1001", so FindByData can tell
                // it from a root, while the dictionaries are keyed by "1001" alone.
                host::TreeViewItem* child =
                    Append(root, JsonData::isChinese ? f.chinese : f.english, data + "_" + f.id,
                           "花纹", false);
                // Named with its own number, as the collections know it.
                if (child && child->row) child->row->SetName(f.id);
            }
            return;
        }
        default:
            return;
    }
}

void TreeUIManager::RequestChildren(host::TreeViewItem* item, std::int32_t id, Level level) {
    NetWork* net = NetWork::GetInstance();
    if (!item || !net) return;
    // `level` is the level the answer will fill, not the level of `item`: root 12 is passed with
    // Level::Two and its answer goes to JsonAnalysis. The handler is chosen now and travels with
    // the request, so answers of different levels may overlap.
    void (TreeUIManager::*take)(const NetWork::Answer<JsonData::Stuffs>&, const NetWork::Item&) =
        level == Level::Two     ? &TreeUIManager::JsonAnalysis
        : level == Level::Three ? &TreeUIManager::JsonAnalysisThree
                                : &TreeUIManager::JsonAnalysisFour;
    net->Create(net->GetStuffsChild(
        [tree = host::Ref<TreeUIManager>(this), take](auto answer, const NetWork::Item& asked) {
            if (TreeUIManager* t = tree.Get()) (t->*take)(answer, asked);
        },
        id, item->id, JsonData::Filtercategory));
}

void TreeUIManager::JsonAnalysis(const NetWork::Answer<JsonData::Stuffs>& answer,
                                 const NetWork::Item& item) {
    Children(answer, item, Level::Two);
}

void TreeUIManager::JsonAnalysisThree(const NetWork::Answer<JsonData::Stuffs>& answer,
                                      const NetWork::Item& item) {
    Children(answer, item, Level::Three);
}

void TreeUIManager::JsonAnalysisFour(const NetWork::Answer<JsonData::Stuffs>& answer,
                                     const NetWork::Item& item) {
    Children(answer, item, Level::Four);
}

// Appends one answer under the item it was asked for. An entry 17 under "12" gets the data "12_17"
// and asks for level 3; an entry 18 under that gets "12_17_18" and asks for level 4, where the
// requests end.
void TreeUIManager::Children(const NetWork::Answer<JsonData::Stuffs>& answer,
                             const NetWork::Item& item, Level level) {
    host::TreeViewItem* parent = ItemOf(item);
    if (!parent || !answer || !answer->data) return;
    const std::string parentData = DataOf(parent);
    const char* prefix = level == Level::Three  ? kLevelThreePrefix
                         : level == Level::Four ? kLevelFourPrefix
                                                : "";
    for (const JsonData::data& e : *answer->data) {
        if (e.CategoryId <= 0) {
            platform::Log::Warning("category tree: an entry without a valid category id (" +
                                   std::to_string(e.CategoryId) + ") is left out");
            continue;
        }
        const std::string data = parentData + "_" + std::to_string(e.CategoryId);
        // Skipping a child that is already there also skips its request, so a repeated answer does
        // not fetch the branch again.
        if (ChildWithData(parent, data)) continue;
        // The prefix indents only the control's label; Append strips it again for the row's icon
        // text. If no child is made, the request below is a no-op.
        host::TreeViewItem* child = Append(
            parent, prefix + Pick(e.CategoryName, e.CategoryName_English), data, "花纹", false);
        browse::RecordCategoryNames(e);
        if (level == Level::Two) RequestChildren(child, e.CategoryId, Level::Three);
        if (level == Level::Three) RequestChildren(child, e.CategoryId, Level::Four);
    }
}

// Adds the information nodes one level deep. A node 7 has the data "56_7" in the tree, but its
// type and names are stored under 7 alone, in dictionaries separate from those of the categories.
void TreeUIManager::BuildCompanyInformation(
    const NetWork::Answer<JsonData::GetCompanyInformationData>& answer, const NetWork::Item& item) {
    host::TreeViewItem* parent = ItemOf(item);
    if (!parent || !answer || !answer->data) return;
    for (const JsonData::CompanyInformation& info : *answer->data) {
        const std::int32_t id = info.CompanyInformationId;
        if (id <= 0) {
            platform::Log::Warning(
                "category tree: a company information node without a valid id (" +
                std::to_string(id) + ") is left out");
            continue;
        }
        const std::string key = std::to_string(id);
        const std::string data = "56_" + key;
        if (ChildWithData(parent, data)) continue;
        Append(parent, Pick(info.Title, info.Title_English), data, "花纹", true);
        if (!JsonData::inforCompanyIDs.contains(id))
            JsonData::inforCompanyIDs.emplace(id, info.NodeType);
        // Both languages are recorded whichever one the label uses; a missing title is stored as
        // an empty string.
        AddIfAbsent(JsonData::chineseDicCompany, key, info.Title.value_or(""));
        AddIfAbsent(JsonData::englishDicCompany, key, info.Title_English.value_or(""));
    }
}

void TreeUIManager::OnClick(host::TreeViewItem* item) {
    if (!item) return;
    // The selection is recorded before the script runs, so the script's handler already finds the
    // new id. An item without a row or script still becomes the selected one.
    mCurSelectedItemId = item->id;
    if (ItemScript1* script = ScriptOf(item)) script->OnItemClicked();
}

namespace browse {
// These strings are the names under which the fields are configured, so renaming a member must
// leave its string unchanged unless the configuration follows.
void RegisterTreeUIManager() {
    host::RegisterComponent<TreeUIManager>("TreeUIManager", [](auto& t) {
        t.Add("DontDes", &TreeUIManager::DontDes)
            .Add("mTreeView", &TreeUIManager::mTreeView)
            .Add("header", &TreeUIManager::header)
            .Add("hint", &TreeUIManager::hint)
            .Add("foldedHeight", &TreeUIManager::foldedHeight);
    });
}
}  // namespace browse
