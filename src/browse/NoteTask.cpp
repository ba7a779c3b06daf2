/*
 * Runs one section's category menu: a click loads the categories and their children and draws
 * picture tiles, and leaf answers fill a second grid with samples, books or colour cards. Two
 * counters guard the asynchronous work: opening_ changes when the menu opens or closes, fill_ when
 * a new result list starts, and callbacks compare the numbers they captured before they draw.
 * Requested result pictures also wait in waiting_ or waitingCards_, so a failed download still
 * gets a tile with the broken mark. uiLists holds category and result tiles together.
 */
#include "browse/NoteTask.h"

#include <algorithm>

#include "browse/ColorCardTile.h"
#include "browse/ColourTiles.h"
#include "browse/DetailBrowser.h"
#include "browse/DisplayNames.h"
#include "browse/NoteManager.h"
#include "browse/PhoneGrid.h"
#include "browse/PictureAddress.h"
#include "browse/TileKey.h"
#include "browse/TilePicture.h"
#include "host/Graphics.h"
#include "host/Instantiate.h"
#include "host/Scene.h"
#include "platform/Log.h"
#include "shell/ClickBinding.h"

namespace {
// Walks the records whose picture path a result list shows, in answer order, handing each one
// its picture address and its index among the records shown.
template <class Record, class Each>
void ForEachShown(const JsonData::List<Record>& records, JsonData::String Record::*path,
                  Each each) {
    if (!records) return;
    // The step grows only for records that pass the path check, so it has no gaps: usable,
    // unusable, usable paths give steps 0 and 1.
    std::int32_t step = -1;
    for (const Record& record : *records) {
        if (!browse::UsablePicturePath(record.*path)) continue;
        each(record, browse::PictureAddress(*(record.*path)), ++step);
    }
}
}  // namespace

NoteTask::~NoteTask() = default;

// The handler captures the bare menu pointer, so OnDestroy has to remove it before the menu goes.
void NoteTask::Awake() {
    failedId_ = DownLoadManager::failed.Add([this](const std::string& url) { PictureFailed(url); });
}

void NoteTask::FindShortLine() {
    if (host::ViewObject* parent = viewObject()->parent())
        shortLine = parent->FindChild("ShortLine");
}

void NoteTask::Start() {
    if (!shortLine) FindShortLine();
    shell::BindClick(viewObject(), [this] { ShowDropOnClick(viewObject()); });
    // Section 17 opens without a click, through the same path a click takes.
    if (num == 17) ShowDropOnClick(viewObject());
}

void NoteTask::OnDestroy() {
    DownLoadManager::failed.Remove(failedId_);
    failedId_ = 0;
    if (NoteManager* manager = NoteManager::Get()) manager->RemoveNoteTask(this);
}

MenuOpening NoteTask::CurrentOpening() {
    return MenuOpening{host::Ref<NoteTask>(this), opening_};
}

// Starts a new opening even if the menu is already open, so whatever was asked under the earlier
// number is dropped. The categories are requested afresh; their answers pass through GetNodeOne
// and GetNodeTwo to InitUI, which asks for the tile pictures.
void NoteTask::ShowDropOnClick(host::ViewObject*) {
    ++opening_;
    waiting_.clear();
    waitingCards_.clear();
    // A section shown in this frame is opened before its first frame.
    if (!shortLine) FindShortLine();
    const MenuOpening asker = CurrentOpening();
    NetWork* net = NetWork::GetInstance();
    if (net)
        net->Create(net->GetStuffsChild(
            [asker](auto answer, const NetWork::Item& item) {
                if (asker.Lasts()) asker.menu->GetNodeOne(answer, item);
            },
            num, {}, JsonData::Filtercategory));
    if (ColorCard) ColorCard->SetActive(false);
    if (Imgs) Imgs->SetActive(false);
    NoteManager* manager = NoteManager::Get();
    // This menu must be spared here: its own HideDrop would raise opening_ and so discard the
    // category request just made.
    if (manager) manager->HideDrop(this);
    if (isClick) {
        if (shortLine) shortLine->SetActive(true);
        if (tempNum == 0) {
            isClick = false;
            // Current is tested when the answer arrives and needs the menu in the manager's list,
            // which AddNoteTask below takes care of.
            if (numParent == "46" && num == 47 && net)
                net->Create(net->PostColorCard(
                    [asker](auto answer) {
                        if (asker.Current()) asker.menu->PostMaterialModelAnalysisColorCard(answer);
                    },
                    46, 47, 0));
        }
        if (manager) manager->AddNoteTask(this);
    }
    if (Imgs) Imgs->SetActive(false);
}

// Raising the number first makes late answers and pictures of this opening do nothing, so they
// cannot add tiles after the list is destroyed. Setting isClick lets the next click show the short
// line and list the menu again.
void NoteTask::HideDrop() {
    ++opening_;
    waiting_.clear();
    waitingCards_.clear();
    if (shortLine) shortLine->SetActive(false);
    if (NoteManager* manager = NoteManager::Get()) manager->RemoveNoteTask(this);
    isClick = true;
    browse::DestroyAll(uiLists);
}

// Takes the section's categories and asks for the children of each. length counts the child
// requests still out: three distinct valid categories make it 3, and GetNodeTwo calls InitUI when
// the third answer brings it to 0. A missing answer leaves the names empty and asks for nothing.
void NoteTask::GetNodeOne(const Answer<JsonData::Stuffs>& answer, const NetWork::Item&) {
    DirBtnNames.clear();
    JsonData::ImgUrls.clear();
    length = 0;
    if (!answer || !answer->data) return;
    NetWork* net = NetWork::GetInstance();
    const MenuOpening asker = CurrentOpening();
    for (const JsonData::data& e : *answer->data) {
        ++tempNum;
        if (e.CategoryId <= 0) {
            platform::Log::Warning("category menu: an entry without a valid category id (" +
                                   std::to_string(e.CategoryId) + ") is left out");
            continue;
        }
        const std::string key = browse::TileKey(numParent, num, e.CategoryId);
        // A repeated category is skipped before length is raised, which keeps the count equal to
        // the number of child requests.
        if (DirBtnNames.contains(key)) continue;
        DirBtnNames.emplace(key, e.CategoryName.value_or(""));
        if (e.ImgUrl) {
            const std::string address = browse::PictureAddress(*e.ImgUrl);
            // Stored in both directions: InitUI looks up the address by key, and the second entry
            // leads from an address back to its key.
            JsonData::ImgUrls.emplace(key, address);
            JsonData::ImgUrls.emplace(address, key);
        }
        browse::RecordCategoryNames(e);
        if (!net) continue;
        ++length;
        net->Create(net->GetStuffsChild(
            [asker](auto third, const NetWork::Item& item) {
                if (asker.Lasts()) asker.menu->GetNodeTwo(third, item);
            },
            e.CategoryId, {}, JsonData::Filtercategory));
    }
}

// Adds one category's children to the names. An empty answer still takes part in the countdown at
// the end, since otherwise a single category without data would keep InitUI from running.
void NoteTask::GetNodeTwo(const Answer<JsonData::Stuffs>& answer, const NetWork::Item&) {
    if (answer && answer->data) {
        for (const JsonData::data& g : *answer->data) {
            if (g.CategoryId <= 0) continue;
            // A child whose id is already listed as a category of the section is not added a
            // second time under its parent.
            if (DirBtnNames.contains(browse::TileKey(numParent, num, g.CategoryId))) continue;
            DirBtnNames.emplace(
                browse::ThirdLevelKey(numParent, num, g.ParentId.value_or(""), g.CategoryId),
                g.CategoryName.value_or(""));
            browse::RecordCategoryNames(g);
        }
    }
    if (length > 0 && --length == 0) InitUI();
}

// Asks for the picture of every name that has an address. The index also advances over names
// without one, so steps may have gaps but follow the order of DirBtnNames: with no address for the
// second of three names, the steps are 0 and 2.
void NoteTask::InitUI() {
    browse::DestroyActiveChildren(content.Get());
    placed_.clear();
    count = 0;
    std::int32_t i = 0;
    for (const auto& [key, name] : DirBtnNames) {
        if (const auto address = JsonData::ImgUrls.find(key); address != JsonData::ImgUrls.end())
            DownLoadManager::Download(address->second, Within(&NoteTask::AddScorllImageDrop, false),
                                      nullptr, nullptr, nullptr, nullptr, false, i);
        ++i;
    }
}

// Binds op to the present opening and, with sameFill, to the present result list as well. Category
// pictures pass false, because a result list may start while they are still loading and must not
// cancel them.
DownLoadManager::Callback NoteTask::Within(void (NoteTask::*op)(DownCache&), bool sameFill,
                                           std::optional<std::int32_t> step) {
    const MenuOpening asker = CurrentOpening();
    const std::uint64_t fill = fill_;
    return DownLoadManager::Callback([asker, fill, sameFill, op, step](DownCache& record) {
        NoteTask* menu = asker.menu.Get();
        if (!menu || menu->opening_ != asker.number || (sameFill && menu->fill_ != fill)) return;
        // PlaceResultTile matches on address and step, so the record has to carry the step of this
        // very request.
        if (step) record.step = *step;
        (menu->*op)(record);
    });
}

// Only a tile that was really placed is counted and laid out. It is given the current opening so
// that what it asks for later can be tied to this menu.
void NoteTask::AddScorllImageDrop(DownCache& record) {
    host::ViewObject* tile = browse::PlaceCategoryTile(record, content.Get(), itemTemplate.Get(),
                                                       placed_, CurrentOpening());
    if (!tile) return;
    uiLists.emplace_back(tile);
    ++count;
    h = browse::ApplyGrid(content.Get(), count, kCategoryTileHeight, true, &resolutionProportion);
}

// Has to run before the first picture request of a new result list. The raised fill_ silences
// pictures of the previous list, and the emptied waiting lists keep its failures from placing
// tiles. The old tiles are left to the caller to destroy.
void NoteTask::StartFill() {
    ++fill_;
    count = 0;
    placedResults_.clear();
    waiting_.clear();
    waitingCards_.clear();
}

// The request is listed before the download starts; a picture delivered at once would otherwise
// find no entry in PlaceResultTile and draw nothing.
void NoteTask::AskResultPicture(WaitingPicture picture) {
    if (Imgs) Imgs->SetActive(true);
    waiting_.push_back(picture);
    DownLoadManager::Download(picture.url, Within(picture.place, true, picture.step),
                              picture.material, nullptr, nullptr, picture.book, false,
                              picture.step);
}

// Hears of failed downloads by address alone, so it acts only on addresses this menu waits for. If
// two records share a broken picture, each gets its own tile.
void NoteTask::PictureFailed(const std::string& url) {
    std::vector<WaitingPicture> broken;
    // The matches are copied out first, because placing a tile erases its entry from waiting_ and
    // would upset a loop over that list.
    for (const WaitingPicture& w : waiting_)
        if (w.url == url) broken.push_back(w);
    for (const WaitingPicture& w : broken) {
        DownCache record;
        record.url = w.url;
        record.step = w.step;
        record.mt = w.material;
        record.bookModel = w.book;
        (this->*w.place)(record);  // no picture: the tile shows the broken mark
    }
    std::vector<WaitingCard> cards;
    // Cards leave the waiting list before their tiles are placed, so a second failure report for
    // the same address adds nothing.
    std::erase_if(waitingCards_, [&](const WaitingCard& w) {
        if (w.url != url) return false;
        cards.push_back(w);
        return true;
    });
    for (const WaitingCard& w : cards) {
        host::ViewObject* tile = PlaceColourTile();
        if (!tile) continue;
        tile->SetName(w.card->ColourImg.value_or(""));
        // The swatch takes the empty fill, as there is neither a colour value nor a picture to
        // show.
        if (host::ViewObject* swatch = tile->Find("1"))
            if (auto* image = swatch->GetComponent<host::Image>())
                image->color = browse::tile_picture::kEmptyFill;
        browse::tile_picture::ShowBroken(tile);
        browse::CompleteColourTile(tile, w.card, nullptr);
    }
}

// Replaces the results with one tile per record that has a usable picture. The old tiles go even
// when the answer is missing, which leaves the grid empty.
void NoteTask::FreshScorllImageYangPin(const Answer<JsonData::ThreeData>& answer) {
    StartFill();
    browse::DestroyAll(uiLists);
    if (!answer) return;
    ForEachShown(answer->data, &JsonData::MaterialModel::ImgUrl,
                 [this](const JsonData::MaterialModel& record, const std::string& address,
                        std::int32_t step) {
                     auto material = std::make_shared<JsonData::MaterialModel>(record);
                     JsonData::cacheData.emplace(address, material);
                     DownImageYangPin(address, material, step);
                 });
}

void NoteTask::DownImageYangPin(const std::string& url,
                                const std::shared_ptr<JsonData::MaterialModel>& material,
                                std::int32_t step) {
    AskResultPicture({url, step, material, nullptr, &NoteTask::AddScorllImageYangPin});
}

// Shared by samples and books, and by arrived and failed pictures alike; a failed one comes with
// no texture. The caller sets the label, activates the tile and lays out the grid, and must stop
// on null.
host::ViewObject* NoteTask::PlaceResultTile(const DownCache& record) {
    // One tile per request of the fill: a picture that arrives (or fails) for a request that
    // already has its tile, or that this fill never made, draws nothing.
    const auto waiting = std::find_if(
        waiting_.begin(), waiting_.end(),
        [&](const WaitingPicture& w) { return w.url == record.url && w.step == record.step; });
    if (waiting == waiting_.end()) return nullptr;
    waiting_.erase(waiting);
    if (!contentImg || !itemTemplateImg) return nullptr;
    host::ViewObject* tile = host::Instantiate(itemTemplateImg.Get(), contentImg.Get());
    if (!tile) return nullptr;
    ++count;
    tile->SetName(record.url);
    tile->SetLocalScale({1, 1, 1});
    // Pictures arrive in any order, so the tile's place is worked out from its step and the tiles
    // already placed.
    browse::InsertByStep(tile, record.step, placedResults_);
    uiLists.emplace_back(tile);
    browse::ShowPicture(tile, "Mask/Img", record.tx);
    browse::tile_picture::ShowPicture(tile, record.tx);
    return tile;
}

// In the HuaWen section the caption is the pattern number, elsewhere the sample's name; a record
// without material gets an empty caption.
void NoteTask::AddScorllImageYangPin(DownCache& record) {
    host::ViewObject* tile = PlaceResultTile(record);
    if (!tile) return;
    std::string label;
    if (JsonData::mathType == JsonData::MathType::HuaWen)
        label = record.mt ? record.mt->PatternNumber.value_or("") : "";
    else if (record.mt)
        label = browse::LabelFor(record.mt->SampleName, record.mt->SampleName_English);
    browse::SetLabel(tile, "Name", label);
    // A tap opens the material's detail view (by the section's kind, when the tap comes).
    shell::BindClick(tile, [url = record.url] { browse::OpenDetail(url); });
    tile->SetActive(true);
    h = browse::ApplyGrid(contentImg.Get(), count, kResultTileHeight, true, &resolutionProportion);
}

// Works like the sample list, but the book itself travels with the request, and its address is
// entered in cacheData without a material.
void NoteTask::FreshScorllImageLingYu(
    const Answer<JsonData::MaterialcategoryBookModelData>& answer) {
    StartFill();
    browse::DestroyAll(uiLists);
    if (!answer) return;
    ForEachShown(answer->data, &JsonData::MaterialcategoryBookModel::CoverImg,
                 [this](const JsonData::MaterialcategoryBookModel& record,
                        const std::string& address, std::int32_t step) {
                     JsonData::cacheData.emplace(address, nullptr);
                     DownImageLingYu(address,
                                     std::make_shared<JsonData::MaterialcategoryBookModel>(record),
                                     step);
                 });
}

void NoteTask::DownImageLingYu(const std::string& url,
                               const std::shared_ptr<JsonData::MaterialcategoryBookModel>& book,
                               std::int32_t step) {
    AskResultPicture({url, step, nullptr, book, &NoteTask::AddScorllImageLingYu});
}

// Captions the tile with the book's name. Unlike a sample tile, it gets no click action here.
void NoteTask::AddScorllImageLingYu(DownCache& record) {
    host::ViewObject* tile = PlaceResultTile(record);
    if (!tile) return;
    if (record.bookModel)
        browse::SetLabel(tile, "Name",
                         browse::LabelFor(record.bookModel->CategoryName,
                                          record.bookModel->CategoryName_English));
    tile->SetActive(true);
    h = browse::ApplyGrid(contentImg.Get(), count, kResultTileHeight, true, &resolutionProportion);
}

void NoteTask::PostMaterialModelAnalysisColorCard(const Answer<JsonData::ColorList>& answer) {
    FreshScorllImageColorCard(answer);
}

void NoteTask::FreshScorllImageColorCard(const Answer<JsonData::ColorList>& answer) {
    if (ColorCard) ColorCard->SetActive(true);
    // The new fill starts before the old tiles are destroyed, so pictures still on their way for
    // the previous cards are ignored.
    StartFill();
    browse::DestroyActiveChildren(contentImg.Get());
    // The colour tiles just went; the category tiles stay listed, so that closing the menu
    // still takes them away (the colour section shows its categories above the cards).
    std::erase_if(uiLists, [this](const host::Ref<host::ViewObject>& tile) {
        return !tile || tile->parent() == contentImg.Get();
    });
    if (!answer || !answer->data) return;
    for (const JsonData::ColorData& card : *answer->data)
        FreshScorllImageData(std::make_shared<JsonData::ColorData>(card));
}

// A card with a colour value gets its tile at once; one with only a picture waits for the
// download, and one with neither gets no tile. Tiles with pictures can therefore land after cards
// that come later in the answer.
void NoteTask::FreshScorllImageData(const std::shared_ptr<JsonData::ColorData>& card) {
    if (!card) return;
    // The card is counted before its tile exists, whereas a sample or book is counted only in
    // PlaceResultTile.
    ++count;
    h = browse::GridRows(count);
    if (!card->ColourValue) {
        if (!card->ColourImg || card->ColourImg->empty()) return;
        const std::string url = browse::PictureAddress(*card->ColourImg);
        // Listed before the download, so that a failure reported at once still finds the card.
        waitingCards_.push_back({url, card});
        DownLoadManager::Download(url, Within(&NoteTask::DownData), nullptr, card, nullptr, nullptr,
                                  true, 0);
        return;
    }
    host::ViewObject* tile = PlaceColourTile();
    if (!tile) return;
    browse::ShowColourValue(tile, *card->ColourValue);
    browse::CompleteColourTile(tile, card, nullptr);
}

host::ViewObject* NoteTask::PlaceColourTile() {
    return browse::PlaceColourTile(
        {contentImg.Get(), itemTemplateImg.Get(), kColourTileHeight, true, &resolutionProportion},
        count, uiLists, h);
}

// Finishes a card whose picture has arrived; the card travels in the record.
void NoteTask::DownData(DownCache& record) {
    const std::shared_ptr<JsonData::ColorData> card = record.ColorData;
    if (!card) return;
    // The card's picture came: it is no longer waiting (a failure of it places nothing more).
    const auto waiting = std::find_if(waitingCards_.begin(), waitingCards_.end(),
                                      [&](const WaitingCard& w) { return w.url == record.url; });
    // Only one entry is removed per arrival: two cards with the same picture have two entries, and
    // the second goes on waiting for its own callback.
    if (waiting != waitingCards_.end()) waitingCards_.erase(waiting);
    host::ViewObject* tile = PlaceColourTile();
    if (!tile) return;
    browse::CompleteColourTile(tile, card, browse::ShowColourPicture(tile, *card, record));
}
