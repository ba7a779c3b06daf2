#pragma once
// One item of the desktop category tree (the component on each row of the tree view). A click
// opens or closes the item and, once its id path is long enough for its section, shows the
// section's window and asks the catalog service for its content: patterns, samples and sample
// books go to the desktop pagers, colour cards to the colour-card grid of the colour window;
// the company, collections, search, 3D-sample and settings items show their pages.
//
// Each click that goes on to a window is numbered; an answer is taken only while its click is
// the last such click, so a slow answer never fills the window of a later click. A click that
// only opens or closes an item leaves the windows, their pending answers and their pictures
// alone.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "download/DownLoadManager.h"
#include "host/Component.h"
#include "host/Object.h"
#include "host/TreeView.h"
#include "host/ViewObject.h"
#include "service/JsonData.h"
#include "service/NetWork.h"

class ItemScript1 : public host::Component {
  public:
    template <class R>
    using Answer = NetWork::Answer<R>;

    // --- the item
    std::string mData;     // the id path, "12_17_18"
    std::string iconName;  // the tree's icon name ("花纹", "样品" …)
    // --- configured on the row template
    // The result windows: patterns, samples (and sample books), colour cards, 3D samples.
    // Each has its title at "BG"/"Name" (or, for a page, "Title").
    std::vector<host::Ref<host::ViewObject>> subjects;
    host::Ref<host::ViewObject> tree;  // the panel that holds the tree
    host::Ref<host::ViewObject> mine, set, collect, search, company, vs;
    // The result tiles on show: one list for every item of the tree.
    static inline std::vector<host::Ref<host::ViewObject>> uiLists;
    host::Ref<host::ViewObject> contentImg, itemTemplateImg;
    host::Ref<host::ViewObject> contentImgCard, itemTemplateImgCard;
    float cardTileHeight = kCardTileHeight;  // configured: the colour grid's row height
    // --- state
    bool isDown = true;  // a root item: true while it is closed
    std::int32_t one = 0, two = 0, three = 0, four = 0;
    std::string name;  // the company-information page to open
    std::int32_t count = 0, h = 0;
    float resolutionProportion = 0;

    static constexpr float kCardTileHeight = 610;
    // Subjects by index.
    static constexpr std::size_t kPatternWindow = 0;
    static constexpr std::size_t kSampleWindow = 1;
    static constexpr std::size_t kColourWindow = 2;
    static constexpr std::size_t kThreeDWindow = 3;

    void OnEnable() override;
    void OnDisable() override;

    // The item's place in the tree (set by TreeUIManager when the row is made).
    void Bind(host::TreeView* view, int itemId);
    host::TreeViewItem* item() const;

    // A click on the item.
    void OnItemClicked();
    // All samples of root 12 into the sample pager.
    void SetState();

    // Answer callbacks: the pagers, and the colour-card grid.
    void PostMaterialModelAnalysis(const Answer<JsonData::ThreeData>& answer);
    void PostMaterialModelAnalysisYangPin(const Answer<JsonData::ThreeData>& answer);
    void PostMaterialModelAnalysisLinYu(
        const Answer<JsonData::MaterialcategoryBookModelData>& answer);
    void FreshScorllImageColorCard(const Answer<JsonData::ColorList>& answer);
    void FreshScorllImageData(const std::shared_ptr<JsonData::ColorData>& card);
    void DownData(DownLoadManager::DownCache& record);

    // The text of the row's "Icon"/"Text" (the item's label).
    std::string IconText() const;
    // The number of the last click that went on to a window.
    static std::uint64_t LastClick() { return clicks_; }

  private:
    // Shows one of the windows and pages (hiding the others); a page becomes a level of the
    // back stack.
    void ShowOnly(host::ViewObject* shown);
    void SetTitle(host::ViewObject* window, const std::string& text) const;
    // The colour window's empty state with `hint` (an empty text: hidden).
    void ShowColourHint(const std::string& hint);
    // Runs `op` on the item with the answer, while `click` is the last click and the item lives.
    template <class R>
    std::function<void(Answer<R>)> Within(void (ItemScript1::*op)(const Answer<R>&));
    DownLoadManager::Callback WithinPicture(void (ItemScript1::*op)(DownLoadManager::DownCache&));
    // A click that replaces the results on show: it takes the next click number (the answers
    // of earlier clicks are dropped) and the pending pictures are cancelled.
    void NewResults();
    // The dispatch by `one`; false when the click ends early.
    bool Dispatch(std::size_t ids, NetWork* net);
    bool Patterns(std::size_t ids, NetWork* net);
    bool Samples(std::size_t ids, NetWork* net);
    bool ColourCards(std::size_t ids, NetWork* net);
    bool Company(std::size_t ids);
    bool Collections(std::size_t ids);
    void SetBtnState() { isDown = true; }

    host::Ref<host::TreeView> view_;
    int itemId_ = 0;
    std::uint64_t click_ = 0;  // this item's last click
    static inline std::uint64_t clicks_ = 0;
};

namespace browse {
void RegisterItemScript1();
}
