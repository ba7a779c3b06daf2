#pragma once
// A tree-view control: expandable items with an icon, a label, an expand part and a click
// part. Each item is shown by its own copy of `itemTemplate` (children "Icon", "Label",
// "Expand", and optionally "Selection", a tint shown behind the selected row) under
// `content`, indented by its depth. A row is made once, the first time the rows are laid out
// after its item was added, and lives until the item goes: rows whose item is hidden under a
// collapsed ancestor are only deactivated, so the components on a row keep their state.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "host/Component.h"
#include "host/Event.h"
#include "host/Object.h"
#include "host/Picture.h"
#include "host/ViewObject.h"

namespace host {

struct TreeViewItem {
    int id = 0;
    std::string label;
    // The row's object name (the label while empty).
    std::string name;
    PicturePtr icon;
    bool expanded = false;
    std::any userData;
    TreeViewItem* parent = nullptr;
    std::vector<std::unique_ptr<TreeViewItem>> children;
    Ref<ViewObject> row;  // made by the first layout after the item was added
    int Depth() const {
        int d = 0;
        for (auto* p = parent; p; p = p->parent) ++d;
        return d;
    }
};

class TreeView : public Component {
  public:
    Ref<ViewObject> content;
    Ref<ViewObject> itemTemplate;
    float itemHeight = 64;
    float indent = 32;
    Event<TreeViewItem*> onItemClick;
    Event<TreeViewItem*> onItemExpand;

    // Expand glyphs (icon-font names) of the "Expand" part when it holds a text: open, closed.
    static constexpr const char* kExpandedGlyph = "expand_more";
    static constexpr const char* kCollapsedGlyph = "chevron_right";

    TreeViewItem* AddItem(TreeViewItem* parent, std::string label, PicturePtr icon = nullptr);
    void Clear();
    void SetExpanded(TreeViewItem* item, bool expanded);
    // Collapses every item of the tree.
    void CollapseAll();
    // Raises onItemClick and marks the item selected.
    void Click(TreeViewItem* item);
    void SetSelected(TreeViewItem* item);
    TreeViewItem* selected() const { return selected_; }
    TreeViewItem* FindById(int id) const;
    const std::vector<std::unique_ptr<TreeViewItem>>& rootItems() const { return roots_; }
    // Items whose ancestors are all expanded, in display order.
    std::vector<TreeViewItem*> VisibleItems() const;
    // The row of `item` (none before the first layout after it was added).
    ViewObject* RowOf(const TreeViewItem* item) const { return item ? item->row.Get() : nullptr; }
    // Makes the rows of new items and lays out the rows under `content`.
    void Rebuild();
    void Start() override;

  private:
    ViewObject* MakeRow(TreeViewItem* item);
    void LayOut(TreeViewItem* item, ViewObject* row, float y, bool shown) const;

    std::vector<std::unique_ptr<TreeViewItem>> roots_;
    TreeViewItem* selected_ = nullptr;
    int nextId_ = 1;
};

}  // namespace host
