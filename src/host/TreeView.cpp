/*
 * Keeps a tree of items and mirrors it as a flat list of rows under content. Changes to the tree
 * end in Rebuild, which makes missing rows and places or hides each one; AddItem is the exception,
 * so callers add a batch and then call Rebuild themselves. Selection only switches tints on
 * existing rows. Items are owned by their parent's list or by roots_, and the pointers handed out
 * stay valid until Clear.
 */
#include "host/TreeView.h"

#include <functional>

#include "host/Graphics.h"
#include "host/Instantiate.h"
#include "host/Scene.h"
#include "host/Selectable.h"

namespace host {

namespace {

// Visits parents before their children and enters collapsed branches too. The callback must not
// add or remove items, as the lists are being iterated.
void ForEach(const std::vector<std::unique_ptr<TreeViewItem>>& list,
             const std::function<void(TreeViewItem*)>& each) {
    for (const auto& i : list) {
        each(i.get());
        ForEach(i->children, each);
    }
}

void DestroyRow(TreeViewItem* item) {
    if (ViewObject* o = item->row.Get()) {
        // Hides the row at once, whenever the scene carries out the destruction.
        o->SetActive(false);
        if (o->scene()) o->scene()->Destroy(o);
    }
}

}  // namespace

TreeViewItem* TreeView::AddItem(TreeViewItem* parent, std::string label, PicturePtr icon) {
    auto item = std::make_unique<TreeViewItem>();
    // Clear does not reset the counter, so an id is not reused within one view.
    item->id = nextId_++;
    item->label = std::move(label);
    item->icon = std::move(icon);
    item->parent = parent;
    TreeViewItem* raw = item.get();
    (parent ? parent->children : roots_).push_back(std::move(item));
    return raw;
}

void TreeView::Clear() {
    // Rows go before the items, because the items hold the references to them and the rows' click
    // handlers point back at the items.
    ForEach(roots_, DestroyRow);
    roots_.clear();
    selected_ = nullptr;
    Rebuild();
}

void TreeView::SetExpanded(TreeViewItem* item, bool expanded) {
    if (!item || item->expanded == expanded) return;
    item->expanded = expanded;
    // Raised before the layout, so children added by a handler get their rows in the same pass.
    onItemExpand.Raise(item);
    Rebuild();
}

void TreeView::CollapseAll() {
    bool changed = false;
    ForEach(roots_, [&](TreeViewItem* item) {
        if (!item->expanded) return;
        item->expanded = false;
        changed = true;
        onItemExpand.Raise(item);
    });
    if (changed) Rebuild();
}

void TreeView::Click(TreeViewItem* item) {
    if (!item) return;
    SetSelected(item);
    onItemClick.Raise(item);
}

void TreeView::SetSelected(TreeViewItem* item) {
    if (selected_ == item) return;
    TreeViewItem* before = selected_;
    selected_ = item;
    // Covers both the row losing the mark and the one gaining it. Either item may be null, and
    // RowOf then gives no row; passing null clears the selection.
    for (TreeViewItem* changed : {before, item})
        if (ViewObject* row = RowOf(changed))
            if (ViewObject* tint = row->Find("Selection")) tint->SetActive(changed == selected_);
}

TreeViewItem* TreeView::FindById(int id) const {
    TreeViewItem* found = nullptr;
    ForEach(roots_, [&](TreeViewItem* item) {
        if (!found && item->id == id) found = item;
    });
    return found;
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

ViewObject* TreeView::MakeRow(TreeViewItem* item) {
    ViewObject* row = Instantiate(itemTemplate.Get(), content.Get());
    if (!row) return nullptr;
    row->SetName(item->name.empty() ? item->label : item->name);
    row->SetAnchors({0, 1}, {1, 1});
    row->SetPivot({0, 1});
    // The handlers keep a plain item pointer, which holds because Clear destroys rows together
    // with their items.
    if (ViewObject* ex = row->Find("Expand"))
        if (Button* b = ex->GetComponent<Button>())
            b->onClick.Add([this, item] { SetExpanded(item, !item->expanded); });
    if (Button* b = row->GetComponent<Button>()) b->onClick.Add([this, item] { Click(item); });
    item->row = Ref<ViewObject>(row);
    return row;
}

void TreeView::LayOut(TreeViewItem* item, ViewObject* row, float y, bool shown) const {
    if (ViewObject* l = row->Find("Label"))
        if (Text* t = l->GetComponent<Text>()) t->text = item->label;
    if (item->icon)
        if (ViewObject* ic = row->Find("Icon"))
            if (Image* im = ic->GetComponent<Image>()) im->picture = item->icon;
    if (!shown) {
        row->SetActive(false);
        return;
    }
    // The width shrinks by as much as the row moves right: at indent 32 and depth 2 it starts at
    // 64 and is 64 narrower than content, so right edges stay aligned.
    row->SetSizeDelta({-indent * item->Depth(), itemHeight});
    row->SetAnchoredPosition({indent * item->Depth(), -y});
    if (ViewObject* ex = row->Find("Expand")) {
        ex->SetActive(!item->children.empty());
        // A text part swaps its glyph; any other kind is turned by 90 degrees instead.
        if (Text* glyph = ex->GetComponent<Text>())
            glyph->text = item->expanded ? kExpandedGlyph : kCollapsedGlyph;
        else
            ex->SetLocalEulerAngles({0, 0, item->expanded ? -90.0f : 0.0f});
    }
    if (ViewObject* tint = row->Find("Selection")) tint->SetActive(item == selected_);
    row->SetActive(true);
}

void TreeView::Rebuild() {
    ViewObject* parent = content.Get();
    if (!parent || !itemTemplate) return;
    const std::vector<TreeViewItem*> visible = VisibleItems();
    std::size_t next = 0;
    float y = 0;
    ForEach(roots_, [&](TreeViewItem* item) {
        ViewObject* row = item->row ? item->row.Get() : MakeRow(item);
        if (!row) return;
        // Both walks go parent first, so the visible items appear in the full walk in the same
        // order and one cursor is enough to tell them apart.
        const bool shown = next < visible.size() && visible[next] == item;
        LayOut(item, row, y, shown);
        if (!shown) return;
        ++next;
        y += itemHeight;
    });
    // The height becomes the number of placed rows times itemHeight, and 0 for an empty tree.
    parent->SetSizeDelta({parent->sizeDelta().x, y});
}

void TreeView::Start() {
    // The template itself is hidden; LayOut activates the copies that are shown.
    if (ViewObject* t = itemTemplate.Get()) t->SetActive(false);
}

}  // namespace host
