#pragma once
// A category tile of a phone section menu. Tapping it fetches the category's children: when
// there are some they replace the tiles (each a new Phone_OnPointer, so the user can keep
// descending); when there are none the category is a leaf, and its content (materials, sample
// books or colour cards) is requested and handed, through NoteManager, to the menu whose
// opening placed the tile.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "browse/MenuOpening.h"
#include "browse/TilePlacement.h"
#include "download/DownLoadManager.h"
#include "host/Component.h"
#include "host/Object.h"
#include "host/ViewObject.h"
#include "service/JsonData.h"
#include "service/NetWork.h"
#include "service/OrderedMap.h"

class Phone_OnPointer : public host::Component {
  public:
    using DownCache = DownLoadManager::DownCache;
    template <class R>
    using Answer = NetWork::Answer<R>;

    std::vector<host::Ref<host::ViewObject>> uiLists;  // tiles this tile made
    host::Ref<host::ViewObject> content;               // configured: the grid that holds this tile
    host::Ref<host::ViewObject> itemTemplate;          // configured: tile template for the children
    host::Ref<host::ViewObject> twoTitle;  // configured: title bar below the second level
    OrderedMap<std::string, std::string> DirBtnNames;  // tile key → Chinese name of a child
    std::string numParent;                             // root id text, from the tile's name
    std::int32_t num = 0;                              // first-level id, from the tile's name
    std::int32_t count = 0, h = 0, step = 0, totalCount = 0;
    std::int32_t one = 0, two = 0, three = 0, four = 0;  // ids parsed at a leaf tap

    // The menu opening that placed this tile (set by the menu, not configured).
    MenuOpening menu;

    static constexpr float kTileHeight = 710;

    void Start() override;

    // Fetches this category's children.
    void onClick();

    // Takes the button of `go` (adding one when it has none), removes its click handlers and
    // adds `action`.
    static void AddButtonClick(host::ViewObject* go, std::function<void()> action);

  private:
    void GetNodeTwo(const Answer<JsonData::Stuffs>& answer, const NetWork::Item& item);
    void InitUI();
    void AddScorllImageDrop(DownCache& record);
    void CreateLingYuImages();
    // Leaf answers, handed to the menu of `asker` (a later tap may have replaced this tile by
    // then, so they do not need the tile).
    static void PostMaterialModelAnalysis(const Answer<JsonData::ThreeData>& answer,
                                          const MenuOpening& asker);
    static void PostMaterialModelAnalysisYangPin(const Answer<JsonData::ThreeData>& answer,
                                                 const MenuOpening& asker);
    static void PostMaterialModelAnalysisLinYu(
        const Answer<JsonData::MaterialcategoryBookModelData>& answer, const MenuOpening& asker);
    static void PostMaterialModelAnalysisColorCard(const Answer<JsonData::ColorList>& answer,
                                                   const MenuOpening& asker);
    // Materials and patterns: the section becomes `section`, the list is kept for proofing.
    static void DeliverMaterials(const Answer<JsonData::ThreeData>& answer,
                                 const MenuOpening& asker, JsonData::MathType section);
    // Shows the title bar with this tile's name; its back control reopens this section.
    void ShowTitle();

    std::uint64_t build_ = 0;  // counts this tile's builds; late pictures of an old one drop
    std::vector<browse::PlacedTile> placed_;
};

namespace browse {
void RegisterPhone_OnPointer();
}
