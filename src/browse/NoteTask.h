#pragma once
// A phone section menu: the button of one catalogue section (a root id and one first-level
// id). Opening it fetches the categories below the first-level id two levels deep and shows
// the next level as a grid of picture tiles (each with a Phone_OnPointer, to descend); a leaf
// answer fills the section's result grid with material, sample-book or colour-card tiles.
//
// Every request and picture is tied to the opening that asked (MenuOpening): closing or
// reopening the menu starts a new opening, and what comes back for an old one is dropped. The
// third-level requests are counted per opening, so a request that never answers holds up only
// its own opening; the next opening builds its tiles again.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browse/MenuOpening.h"
#include "browse/TilePlacement.h"
#include "download/DownLoadManager.h"
#include "host/Component.h"
#include "host/Event.h"
#include "host/Object.h"
#include "host/ViewObject.h"
#include "service/JsonData.h"
#include "service/NetWork.h"
#include "service/OrderedMap.h"

class NoteTask : public host::Component {
  public:
    using DownCache = DownLoadManager::DownCache;
    template <class R>
    using Answer = NetWork::Answer<R>;

    // --- fields in declaration order (configured ones are set in the scene)
    std::string numParent;  // configured: the section's root id as text, e.g. "46"
    std::int32_t num = 0;   // configured: the section's first-level id, e.g. 47
    // Tile key (three parts) or third-level key (four parts) → Chinese category name.
    OrderedMap<std::string, std::string> DirBtnNames;
    host::Ref<host::ViewObject> content;       // configured: grid of category tiles
    host::Ref<host::ViewObject> itemTemplate;  // configured: category tile template
    std::int32_t length = 0;  // third-level requests of this opening still outstanding
    std::vector<host::Ref<host::ViewObject>> uiLists;  // every tile this menu made
    host::Ref<host::ViewObject> contentImg;            // configured: grid of result tiles
    host::Ref<host::ViewObject> itemTemplateImg;       // configured: result tile template
    host::Ref<host::ViewObject> Imgs;                  // configured: the result panel
    host::Ref<host::ViewObject> ColorCard;             // configured: the colour-card result panel
    bool isClick = true;                               // see ShowDropOnClick
    host::Ref<host::ViewObject> shortLine;             // "ShortLine" beside the section button
    std::int32_t tempNum = 0;  // second-level entries received since the menu was made
    std::int32_t count = 0;    // tiles placed in the current grid fill
    float resolutionProportion = 0;
    std::int32_t h = 0;  // grid rows for `count`

    // Finds shortLine, binds the button's click to ShowDropOnClick, and opens the section
    // that is open when the phone layout starts (first-level id 17).
    void Start() override;
    // Result pictures that end without a picture leave a tile with the broken-picture mark.
    void Awake() override;
    void OnDestroy() override;

    // Opens the section menu (`go` is not used).
    void ShowDropOnClick(host::ViewObject* go);
    // Closes the menu: hides shortLine, leaves the open menus, destroys every tile it made.
    // The result panels stay as they are.
    void HideDrop();

    // Result fills (leaf answers, through NoteManager).
    void FreshScorllImageYangPin(const Answer<JsonData::ThreeData>& answer);
    void FreshScorllImageLingYu(const Answer<JsonData::MaterialcategoryBookModelData>& answer);
    void FreshScorllImageColorCard(const Answer<JsonData::ColorList>& answer);
    // Per-record steps of the fills.
    void FreshScorllImageData(const std::shared_ptr<JsonData::ColorData>& card);
    void DownImageYangPin(const std::string& url,
                          const std::shared_ptr<JsonData::MaterialModel>& material,
                          std::int32_t step);
    void DownImageLingYu(const std::string& url,
                         const std::shared_ptr<JsonData::MaterialcategoryBookModel>& book,
                         std::int32_t step);
    // Picture callbacks.
    void AddScorllImageDrop(DownCache& record);
    void AddScorllImageYangPin(DownCache& record);
    void AddScorllImageLingYu(DownCache& record);
    void DownData(DownCache& record);

    // The opening in progress (it changes at every opening and closing).
    std::uint64_t opening() const { return opening_; }
    MenuOpening CurrentOpening();

    // Tile heights of the phone grids.
    static constexpr float kCategoryTileHeight = 715;
    static constexpr float kResultTileHeight = 655;
    static constexpr float kColourTileHeight = 570;

  protected:
    NoteTask() = default;

  public:
    ~NoteTask() override = 0;

  private:
    void GetNodeOne(const Answer<JsonData::Stuffs>& answer, const NetWork::Item& item);
    void GetNodeTwo(const Answer<JsonData::Stuffs>& answer, const NetWork::Item& item);
    void PostMaterialModelAnalysisColorCard(const Answer<JsonData::ColorList>& answer);
    void InitUI();
    // A fresh result fill: the tiles of the last one go, its late pictures are dropped.
    void StartFill();
    // A result tile for a downloaded picture, in step order, named with its address.
    host::ViewObject* PlaceResultTile(const DownCache& record);
    host::ViewObject* PlaceColourTile();
    // A download callback that reaches this menu only within the same opening (and, with
    // `sameFill`, the same result fill). With `step`, the record reaches `op` with that step:
    // every request of an address gets the one record, with the first request's step.
    DownLoadManager::Callback Within(void (NoteTask::*op)(DownCache&), bool sameFill = true,
                                     std::optional<std::int32_t> step = std::nullopt);
    // A result picture of the current fill that is still on its way.
    struct WaitingPicture {
        std::string url;
        std::int32_t step = 0;
        std::shared_ptr<JsonData::MaterialModel> material;
        std::shared_ptr<JsonData::MaterialcategoryBookModel> book;
        void (NoteTask::*place)(DownCache&) = nullptr;
    };
    void AskResultPicture(WaitingPicture picture);
    // The download of `url` ended without a picture: its waiting result tiles are placed with
    // the broken-picture mark, at their places in the answer.
    void PictureFailed(const std::string& url);
    void FindShortLine();

    std::uint64_t opening_ = 0;
    std::uint64_t fill_ = 0;
    std::vector<browse::PlacedTile> placed_;
    std::vector<browse::PlacedTile> placedResults_;
    std::vector<WaitingPicture> waiting_;  // of the current opening and fill
    // Colour cards of the current fill whose picture is on its way (they have no colour value).
    struct WaitingCard {
        std::string url;
        std::shared_ptr<JsonData::ColorData> card;
    };
    std::vector<WaitingCard> waitingCards_;
    host::Event<const std::string&>::Id failedId_ = 0;
};

// Lists NoteTask's configured fields in the field table of a concrete menu type.
template <class Table>
void DescribeNoteTask(Table& t) {
    t.Add("numParent", &NoteTask::numParent)
        .Add("num", &NoteTask::num)
        .Add("content", &NoteTask::content)
        .Add("itemTemplate", &NoteTask::itemTemplate)
        .Add("contentImg", &NoteTask::contentImg)
        .Add("itemTemplateImg", &NoteTask::itemTemplateImg)
        .Add("Imgs", &NoteTask::Imgs)
        .Add("ColorCard", &NoteTask::ColorCard);
}
