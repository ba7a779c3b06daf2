#pragma once
// A tree-view control: expandable items with an icon, a label, an expand part and a click
// part. Each visible item is shown by a copy of `itemTemplate` (children "Icon", "Label",
// "Expand") under `content`, indented by its depth.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "host/Component.h"
#include "host/Event.h"
#include "host/Picture.h"

namespace host {

struct TreeViewItem {
    int id = 0;
    std::string label;
    PicturePtr icon;
    bool expanded = false;
    std::any userData;
    TreeViewItem* parent = nullptr;
    std::vector<std::unique_ptr<TreeViewItem>> children;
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

    TreeViewItem* AddItem(TreeViewItem* parent, std::string label, PicturePtr icon = nullptr);
    void Clear();
    void SetExpanded(TreeViewItem* item, bool expanded);
    void Click(TreeViewItem* item);
    TreeViewItem* FindById(int id) const;
    const std::vector<std::unique_ptr<TreeViewItem>>& rootItems() const { return roots_; }
    // Items whose ancestors are all expanded, in display order.
    std::vector<TreeViewItem*> VisibleItems() const;
    // Rebuilds the rows under `content`.
    void Rebuild();
    void Start() override;

  private:
    std::vector<std::unique_ptr<TreeViewItem>> roots_;
    std::vector<Ref<ViewObject>> rows_;
    int nextId_ = 1;
};

}  // namespace host
