#pragma once
// The desktop category tree: builds the tree-view control's items from the catalogue's
// categories. The roots come from the top level of the catalogue (NetWork::GetStuffs hands
// each one to UpdateData); the roots of patterns, samples and colour cards fetch their
// children three levels deep; the company-information root lists the company's information
// nodes; the collections root has three fixed children; the search root brings the settings
// item. Every item's row carries an ItemScript1, which handles its clicks.
//
// An item's data (its id path, "12_17_18") is also its row's name; the row's "Icon"/"Text"
// holds the item's icon text (its label) and is named with the item's own id.
#include <cstdint>
#include <string>
#include <vector>

#include "host/Object.h"
#include "host/TreeView.h"
#include "service/JsonData.h"
#include "service/NetWork.h"
#include "shell/MonoSingleton.h"

class ItemScript1;

class TreeUIManager : public MonoSingleton<TreeUIManager> {
  public:
    host::Ref<host::TreeView> mTreeView;  // configured
    // Configured: the tree card's header (a click folds or unfolds the tree; its "Fold" shows
    // which) and the hint shown until the first category arrives.
    host::Ref<host::ViewObject> header;
    host::Ref<host::ViewObject> hint;
    // Configured: the card's height while the tree is folded (its header alone).
    float foldedHeight = 72;
    std::int32_t mCurSelectedItemId = 0;       // the control's id of the item clicked last
    std::int32_t mNewItemCount = 0;            // items appended so far
    std::vector<host::TreeViewItem*> flowers;  // the root items, in answer order

    // Level prefixes of the labels at levels 3 and 4.
    static constexpr const char* kLevelThreePrefix = "  ";
    static constexpr const char* kLevelFourPrefix = "  \u3000\u3000";
    // The settings item and the collection items' data.
    static constexpr std::int32_t kSettingsId = 1003;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // A root category of the catalogue, with its name in the current language.
    void UpdateData(std::int32_t id, const std::string& name);

    // Levels 2, 3 and 4 under the item the answer was asked for.
    void JsonAnalysis(const NetWork::Answer<JsonData::Stuffs>& answer, const NetWork::Item& item);
    void JsonAnalysisThree(const NetWork::Answer<JsonData::Stuffs>& answer,
                           const NetWork::Item& item);
    void JsonAnalysisFour(const NetWork::Answer<JsonData::Stuffs>& answer,
                          const NetWork::Item& item);
    // The company-information nodes under root 56.
    void BuildCompanyInformation(const NetWork::Answer<JsonData::GetCompanyInformationData>& answer,
                                 const NetWork::Item& item);

    // The item whose data is `data` ("12_17"), or none.
    host::TreeViewItem* FindByData(const std::string& data) const;
    // The ItemScript1 on the row of `item`, or none.
    ItemScript1* ScriptOf(const host::TreeViewItem* item) const;
    // Shows or hides the tree under the header.
    void Fold(bool folded);
    // The icon-font glyph of an icon name of the tree ("花纹", "样品" …).
    static const char* IconGlyph(const std::string& iconName);

  private:
    enum class Level { Two, Three, Four };
    // Appends an item under `parent` (none: a root) and lays the rows out.
    host::TreeViewItem* Append(host::TreeViewItem* parent, const std::string& label,
                               const std::string& data, const std::string& iconName, bool bold);
    void Children(const NetWork::Answer<JsonData::Stuffs>& answer, const NetWork::Item& item,
                  Level level);
    // Asks for the children of `item`'s category for the level after `level`.
    void RequestChildren(host::TreeViewItem* item, std::int32_t id, Level level);
    host::TreeViewItem* ItemOf(const NetWork::Item& item) const;
    void OnClick(host::TreeViewItem* item);

    // The card's rectangle while unfolded, and whether it is folded now.
    struct CardRect {
        host::Vec2 anchorMin, anchorMax, pivot, position, size;
    };
    CardRect unfolded_{};
    bool folded_ = false;
    int clickSubscription_ = 0;
};

namespace browse {
void RegisterTreeUIManager();
}
