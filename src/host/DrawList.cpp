#include "host/DrawList.h"

#include <algorithm>
#include <cmath>

#include "host/Canvas.h"
#include "host/Graphics.h"
#include "host/Scene.h"

namespace host {
namespace {

bool IsAxisAligned(const Mat4& m) {
    const float eps = 1e-5f;
    return std::fabs(m.m[0][1]) < eps && std::fabs(m.m[1][0]) < eps && std::fabs(m.m[0][2]) < eps &&
           std::fabs(m.m[1][2]) < eps;
}

struct PendingGroup {
    Canvas* canvas;
    int sortingOrder;
    int sequence;
    bool worldSpace;
    std::vector<DrawItem> items;
};

struct Builder {
    std::vector<ClipNode>& clips;
    std::vector<PendingGroup> groups;
    std::vector<const Canvas*> canvases;
    int sequence = 0;

    void Visit(ViewObject* o, int group, int clip) {
        if (!o->activeInHierarchy() || o->IsDestroying()) return;
        if (Canvas* c = o->GetComponent<Canvas>(); c && c->enabled()) {
            canvases.push_back(c);
            bool root = group < 0;
            if (root || c->overrideSorting) {
                groups.push_back(PendingGroup{c,
                                              c->sortingOrder,
                                              sequence++,
                                              c->renderMode == Canvas::RenderMode::WorldSpace,
                                              {}});
                group = static_cast<int>(groups.size()) - 1;
            }
        }
        if (group >= 0) groups[group].items.push_back(DrawItem{o, clip, group});
        Mask* mask = o->GetComponent<Mask>();
        if (mask && mask->enabled() && group >= 0) {
            ClipNode node;
            node.mask = o;
            node.parent = clip;
            node.screenRect = o->WorldRect();
            node.axisAligned = IsAxisAligned(o->LocalToWorld());
            clips.push_back(node);
            clip = static_cast<int>(clips.size()) - 1;
        }
        for (size_t i = 0; i < o->childCount(); ++i) Visit(o->GetChild(i), group, clip);
    }
};

}  // namespace

bool DrawList::CanvasesChanged() const {
    for (const CanvasState& s : canvases_) {
        if (s.canvas->sortingOrder != s.sortingOrder ||
            s.canvas->overrideSorting != s.overrideSorting ||
            static_cast<int>(s.canvas->renderMode) != s.renderMode)
            return true;
    }
    return false;
}

void DrawList::Update(Scene& scene, bool force) {
    const auto version = ViewObject::LayoutVersion();
    if (!force && version == version_ && !CanvasesChanged()) return;
    version_ = version;
    items_.clear();
    clips_.clear();
    groups_.clear();
    targets_.clear();
    canvases_.clear();
    Builder b{clips_, {}, {}, 0};
    for (ViewObject* root : scene.roots()) b.Visit(root, -1, -1);
    for (const Canvas* c : b.canvases)
        canvases_.push_back(
            CanvasState{c, c->sortingOrder, c->overrideSorting, static_cast<int>(c->renderMode)});
    std::stable_sort(b.groups.begin(), b.groups.end(),
                     [](const auto& a, const auto& c) { return a.sortingOrder < c.sortingOrder; });
    for (auto& g : b.groups) {
        DrawGroup out{g.canvas, g.sortingOrder, g.worldSpace, static_cast<int>(items_.size()),
                      static_cast<int>(g.items.size())};
        const int index = static_cast<int>(groups_.size());
        groups_.push_back(out);
        for (auto& item : g.items) {
            item.group = index;
            items_.push_back(item);
            if (g.worldSpace) continue;
            Graphic* graphic = item.object->GetComponent<Graphic>();
            if (graphic && graphic->enabled()) {
                targets_.push_back(RaycastTarget{item.object, item.clip,
                                                 IsAxisAligned(item.object->LocalToWorld()),
                                                 item.object->WorldRect(), graphic});
            }
        }
    }
}

bool DrawList::PassesClip(int clip, Vec2 p) const {
    for (int c = clip; c >= 0; c = clips_[c].parent) {
        const ClipNode& n = clips_[c];
        if (!n.screenRect.Contains(p)) return false;
        if (!n.axisAligned && !n.mask->ContainsScreenPoint(p)) return false;
    }
    return true;
}

ViewObject* DrawList::Raycast(Vec2 p) const {
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
        if (!it->screenRect.Contains(p)) continue;
        if (!it->graphic->raycastTarget) continue;
        if (!it->axisAligned && !it->object->ContainsScreenPoint(p)) continue;
        if (it->clip >= 0 && !PassesClip(it->clip, p)) continue;
        return it->object;
    }
    return nullptr;
}

}  // namespace host
