/*
 * Turns a tap on a category tile into either a grid of child tiles or a leaf request, judged by
 * the ids in the tile's name. onClick asks for the children of the third id; GetNodeTwo records
 * them, InitUI requests their pictures and AddScorllImageDrop places a tile for each finished one.
 * Without children, CreateLingYuImages chooses the request by root id, and static handlers pass
 * the answer to NoteManager. Answers come later, so the callbacks first check that the tile, build
 * or menu opening they were made for still counts.
 */
#include "browse/Phone_OnPointer.h"

#include "browse/DisplayNames.h"
#include "browse/LeafActions.h"
#include "browse/NoteManager.h"
#include "browse/NoteTask.h"
#include "browse/NotificationHubs.h"
#include "browse/PhoneGrid.h"
#include "browse/PictureAddress.h"
#include "browse/TileKey.h"
#include "browse/TitleBackTarget.h"
#include "host/Registration.h"
#include "host/Scene.h"
#include "host/Selectable.h"
#include "platform/Log.h"

namespace {
// The leaf requests that each root asks for.
constexpr std::int32_t kPatterns = 1;
constexpr std::int32_t kSamples = 12;
constexpr std::int32_t kColourCards = 46;
constexpr std::int32_t kCollections = 57;
constexpr std::int32_t kThreeD = 59;
constexpr std::int32_t kApplicationFields = 28;  // first level under kSamples: sample books
constexpr std::int32_t kTrends = 55;             // first level under kColourCards
}  // namespace

void Phone_OnPointer::Start() {
    AddButtonClick(viewObject(), [this] { onClick(); });
}

void Phone_OnPointer::AddButtonClick(host::ViewObject* go, std::function<void()> action) {
    if (!go) return;
    auto* button = go->GetComponent<host::Button>();
    if (!button) button = go->AddComponent<host::Button>();
    // Earlier listeners are dropped, so a tap runs this action alone, even when the button was
    // already there or this is called twice.
    button->onClick.RemoveAll();
    button->onClick.Add(std::move(action));
}

void Phone_OnPointer::onClick() {
    const auto ids = browse::ParseTileKey(viewObject()->name());
    // Three ids are needed: with 12, 28 and 301, numParent becomes "12", num becomes 28 and the
    // children of 301 are requested.
    if (!ids || ids->size() < 3) {
        platform::Log::Warning("category tile \"" + viewObject()->name() +
                               "\" does not name a category: the tap is ignored");
        return;
    }
    numParent = std::to_string((*ids)[0]);
    num = (*ids)[1];
    NetWork* net = NetWork::GetInstance();
    if (!net) return;
    net->Create(net->GetStuffsChild(
        [self = host::Ref<Phone_OnPointer>(this)](auto answer, const NetWork::Item& item) {
            if (Phone_OnPointer* tile = self.Get()) tile->GetNodeTwo(answer, item);
        },
        (*ids)[2], {}, JsonData::Filtercategory));
}

// A missing answer counts as no children and therefore leads to the leaf request, just like an
// empty one. Records whose id is not positive are skipped and do not count either.
void Phone_OnPointer::GetNodeTwo(const Answer<JsonData::Stuffs>& answer, const NetWork::Item&) {
    int children = 0;
    if (answer && answer->data) {
        for (const JsonData::data& g : *answer->data) {
            if (g.CategoryId <= 0) continue;
            ++children;
            const std::string key = browse::TileKey(numParent, num, g.CategoryId);
            DirBtnNames.emplace(key, g.CategoryName.value_or(""));
            if (g.ImgUrl) {
                const std::string address = browse::PictureAddress(*g.ImgUrl);
                // ImgUrls is read in both directions, key to address and address to key. The pair
                // is entered only when neither end is known, so an existing pair is never left
                // half replaced.
                if (!JsonData::ImgUrls.contains(key) && !JsonData::ImgUrls.contains(address)) {
                    JsonData::ImgUrls.emplace(key, address);
                    JsonData::ImgUrls.emplace(address, key);
                }
            }
            browse::RecordCategoryNames(g);
        }
    }
    if (children > 0)
        InitUI();
    else
        CreateLingYuImages();
    ShowTitle();
}

void Phone_OnPointer::ShowTitle() {
    host::ViewObject* title = twoTitle.Get();
    if (!title) return;
    title->SetActive(true);
    browse::SetLabel(title, "Name", browse::LabelOf(viewObject(), "Name"));
    // num is the second id of the last tap, so onClick must have run before the title is shown.
    if (auto* back = title->GetComponentInChildren<TitleBackTarget>(true)) back->num = num;
}

void Phone_OnPointer::InitUI() {
    // Callbacks from an earlier build still hold the old number and are ignored, so late pictures
    // cannot add tiles to the new grid.
    ++build_;
    browse::DestroyAll(uiLists);
    browse::DestroyActiveChildren(content.Get(), &viewObject()->name());
    placed_.clear();
    count = 0;
    step = 0;
    // The counters are set before the first download is requested, because AddScorllImageDrop
    // compares them as soon as a picture is delivered.
    totalCount = static_cast<std::int32_t>(DirBtnNames.size());
    const host::Ref<Phone_OnPointer> self(this);
    const std::uint64_t build = build_;
    const DownLoadManager::Callback placeTile([self, build](DownCache& record) {
        Phone_OnPointer* tile = self.Get();
        if (tile && tile->build_ == build && (tile->menu.Unbound() || tile->menu.Lasts()))
            tile->AddScorllImageDrop(record);
    });
    for (const auto& [key, name] : DirBtnNames) {
        if (const auto address = JsonData::ImgUrls.find(key); address != JsonData::ImgUrls.end())
            DownLoadManager::Download(address->second, placeTile, nullptr, nullptr, nullptr,
                                      nullptr, false, step);
        // Grows for entries without an address too, so it stays the entry's index: if the second
        // of three has none, the downloads carry 0 and 2.
        ++step;
    }
}

void Phone_OnPointer::AddScorllImageDrop(DownCache& record) {
    host::ViewObject* tile =
        browse::PlaceCategoryTile(record, content.Get(), itemTemplate.Get(), placed_, menu);
    // A record that yields no tile is not counted, so it neither adds to the height nor brings the
    // grid nearer to completion.
    if (!tile) return;
    uiLists.emplace_back(tile);
    // The menu closes what its tiles made, too.
    if (NoteTask* section = menu.menu.Get()) section->uiLists.emplace_back(tile);
    ++count;
    // The height follows the tiles placed so far: the seventh makes it 3 rows of kTileHeight.
    // Passing false leaves the grid's spacing alone.
    h = browse::ApplyGrid(content.Get(), count, kTileHeight, false);
    // The tapped tile goes once every name has its tile; until then it must live, since the
    // download callbacks reach the grid through it.
    if (count == totalCount) host::Destroy(viewObject());
}

void Phone_OnPointer::CreateLingYuImages() {
    // Raised before the name is parsed, so listeners hear of the tap even when no request follows.
    PhoneEvent::phoneSetState.Raise();
    const auto ids = browse::ParseTileKey(viewObject()->name());
    if (!ids) {
        platform::Log::Warning("category tile \"" + viewObject()->name() +
                               "\" does not name a category: nothing is requested");
        return;
    }
    const std::size_t parts = ids->size();
    one = (*ids)[0];
    two = parts > 1 ? (*ids)[1] : 0;
    three = parts > 2 ? (*ids)[2] : 0;
    if (parts > 3) four = (*ids)[3];
    NetWork* net = NetWork::GetInstance();
    // Copied into the callbacks, which do not capture the tile: a leaf answer is judged by the
    // opening that asked for it, even if the tile has been destroyed by then.
    const MenuOpening asker = menu;
    switch (one) {
        case kPatterns:
            JsonData::mathType = JsonData::MathType::HuaWen;
            JsonData::EnterSection(JsonData::MathType::HuaWen);
            if (net)
                net->Create(net->PostMaterialModel(
                    [asker](auto answer) { PostMaterialModelAnalysis(answer, asker); }, one, two,
                    three, 0, "", 0));
            break;
        case kSamples:
            JsonData::mathType = JsonData::MathType::YangPin;
            JsonData::EnterSection(JsonData::MathType::YangPin);
            if (!net) break;
            // Sample books are asked for by their deepest id: 12, 28, 5 requests 5, and 12, 28, 5,
            // 9 requests 9. The test on parts matters because four keeps its old value when the
            // name has fewer than four ids.
            if (two == kApplicationFields)
                net->Create(net->PostProductModel(
                    [asker](auto answer) { PostMaterialModelAnalysisLinYu(answer, asker); },
                    parts > 3 ? four : three));
            else
                net->Create(net->PostMaterialModel(
                    [asker](auto answer) { PostMaterialModelAnalysisYangPin(answer, asker); }, one,
                    two, three, 0, "", 0));
            break;
        case kColourCards:
            if (two == kTrends || !net) break;
            net->Create(net->PostColorCard(
                [asker](auto answer) { PostMaterialModelAnalysisColorCard(answer, asker); }, one,
                two, three));
            break;
        // This root and the next only raise an event, so they work without a NetWork instance.
        case kCollections:
            LeafActions::openCollections.Raise();
            break;
        case kThreeD:
            LeafActions::clearPageState.Raise();
            break;
        default:
            break;
    }
}

namespace {
// Whether a leaf answer still has somewhere to go: the asking opening lasts (or no menu asked).
bool Delivers(const MenuOpening& asker) {
    return asker.Unbound() || asker.Current();
}
}  // namespace

void Phone_OnPointer::DeliverMaterials(const Answer<JsonData::ThreeData>& answer,
                                       const MenuOpening& asker, JsonData::MathType section) {
    NoteManager* manager = NoteManager::Get();
    if (!manager || !Delivers(asker)) return;
    // Set again on arrival, because another tap may have changed the section while the request was
    // under way. Section and answer are both stored before the manager is called, so whatever it
    // runs finds them matching.
    JsonData::mathType = section;
    JsonData::jsonDataProoging = answer;
    manager->ActivateNoteTaskYangPin(answer, &asker);
}

void Phone_OnPointer::PostMaterialModelAnalysis(const Answer<JsonData::ThreeData>& answer,
                                                const MenuOpening& asker) {
    DeliverMaterials(answer, asker, JsonData::MathType::HuaWen);
}

void Phone_OnPointer::PostMaterialModelAnalysisYangPin(const Answer<JsonData::ThreeData>& answer,
                                                       const MenuOpening& asker) {
    DeliverMaterials(answer, asker, JsonData::MathType::YangPin);
}

void Phone_OnPointer::PostMaterialModelAnalysisLinYu(
    const Answer<JsonData::MaterialcategoryBookModelData>& answer, const MenuOpening& asker) {
    NoteManager* manager = NoteManager::Get();
    if (!manager || !Delivers(asker)) return;
    // The request was made under YangPin; the section becomes LingYu only once the books are
    // delivered. jsonDataProoging is left as it was.
    JsonData::mathType = JsonData::MathType::LingYu;
    manager->ActivateNoteTask(answer, &asker);
}

void Phone_OnPointer::PostMaterialModelAnalysisColorCard(const Answer<JsonData::ColorList>& answer,
                                                         const MenuOpening& asker) {
    NoteManager* manager = NoteManager::Get();
    if (!manager || !Delivers(asker)) return;
    // Colour cards leave mathType untouched, so the section set before them remains in force.
    manager->ActivateNoteTaskColorCard(answer, &asker);
}

namespace browse {
void RegisterPhone_OnPointer() {
    host::RegisterComponent<Phone_OnPointer>("Phone_OnPointer", [](auto& t) {
        t.Add("content", &Phone_OnPointer::content)
            .Add("itemTemplate", &Phone_OnPointer::itemTemplate)
            .Add("twoTitle", &Phone_OnPointer::twoTitle);
    });
}
}  // namespace browse
