#include "host/TreeView.h"

#include <functional>

#include "host/Graphics.h"
#include "host/Instantiate.h"
#include "host/Scene.h"
#include "host/Selectable.h"

namespace host {

TreeViewItem* TreeView::AddItem(TreeViewItem* parent, std::string label, PicturePtr icon) {
    auto item = std::make_unique<TreeViewItem>();
    item->id = nextId_++;
    item->label = std::move(label);
    item->icon = std::move(icon);
    item->parent = parent;
    TreeViewItem* raw = item.get();
    (parent ? parent->children : roots_).push_back(std::move(item));
    return raw;
}

void TreeView::Clear() {
    roots_.clear();
    Rebuild();
}

void TreeView::SetExpanded(TreeViewItem* item, bool expanded) {
    if (!item || item->expanded == expanded) return;
    item->expanded = expanded;
    onItemExpand.Raise(item);
    Rebuild();
}

void TreeView::Click(TreeViewItem* item) {
    if (item) onItemClick.Raise(item);
}

TreeViewItem* TreeView::FindById(int id) const {
    std::function<TreeViewItem*(const std::vector<std::unique_ptr<TreeViewItem>>&)> walk =
        [&](const auto& list) -> TreeViewItem* {
        for (auto& i : list) {
            if (i->id == id) return i.get();
            if (auto* f = walk(i->children)) return f;
        }
        return nullptr;
    };
    return walk(roots_);
}

std::vector<TreeViewItem*> TreeView::VisibleItems() const {
    std::vector<TreeViewItem*> out;
    std::function<void(const std::vector<std::unique_ptr<TreeViewItem>>&)> walk =
        [&](const auto& list) {
            for (auto& i : list) {
                out.push_back(i.get());
                if (i->expanded) walk(i->children);
            }
        };
    walk(roots_);
    return out;
}

void TreeView::Rebuild() {
    for (auto& r : rows_)
        if (ViewObject* o = r.Get()) {
            o->SetActive(false);
            if (o->scene()) o->scene()->Destroy(o);
        }
    rows_.clear();
    ViewObject* parent = content.Get();
    ViewObject* tmpl = itemTemplate.Get();
    if (!parent || !tmpl) return;
    float y = 0;
    for (TreeViewItem* item : VisibleItems()) {
        ViewObject* row = Instantiate(tmpl, parent);
        row->SetName(item->label);
        row->SetActive(true);
        row->SetAnchors({0, 1}, {1, 1});
        row->SetPivot({0, 1});
        row->SetSizeDelta({-indent * item->Depth(), itemHeight});
        row->SetAnchoredPosition({indent * item->Depth(), -y});
        y += itemHeight;
        if (ViewObject* l = row->Find("Label"))
            if (Text* t = l->GetComponent<Text>()) t->text = item->label;
        if (ViewObject* ic = row->Find("Icon"))
            if (Image* im = ic->GetComponent<Image>()) im->picture = item->icon;
        if (ViewObject* ex = row->Find("Expand")) {
            ex->SetActive(!item->children.empty());
            ex->SetLocalEulerAngles({0, 0, item->expanded ? -90.0f : 0.0f});
            if (Button* b = ex->GetComponent<Button>())
                b->onClick.Add([this, item] { SetExpanded(item, !item->expanded); });
        }
        if (Button* b = row->GetComponent<Button>()) b->onClick.Add([this, item] { Click(item); });
        rows_.emplace_back(row);
    }
    parent->SetSizeDelta({parent->sizeDelta().x, y});
}

void TreeView::Start() {
    if (ViewObject* t = itemTemplate.Get()) t->SetActive(false);
}

}  // namespace host
