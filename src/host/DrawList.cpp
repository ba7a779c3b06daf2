#include "host/DrawList.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// The bounds on screen of `rect` under `world`, as ViewObject::WorldRect computes them.
Rect Bounds(const Mat4& world, const Rect& r) {
    const Vec3 c[4] = {world.MultiplyPoint({r.x, r.y, 0}),
                       world.MultiplyPoint({r.x, r.y + r.height, 0}),
                       world.MultiplyPoint({r.x + r.width, r.y + r.height, 0}),
                       world.MultiplyPoint({r.x + r.width, r.y, 0})};
    Vec2 mn{c[0].x, c[0].y}, mx = mn;
    for (const Vec3& p : c) {
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    return Rect::MinMax(mn, mx);
}

// How far past its rectangle (in local units) a graphic may draw: a shadow's offset and soft
// edge, glyphs that stand out of a label's box, an icon larger than its rectangle; infinite
// for a label that may overflow its box. One unit more for antialiased edges.
float Overdraw(const Graphic* g) {
    float margin = 1;
    if (const auto* text = dynamic_cast<const Text*>(g)) {
        if (text->horizontalOverflow != Text::HorizontalOverflow::Wrap ||
            text->verticalOverflow != Text::VerticalOverflow::Truncate)
            return std::numeric_limits<float>::infinity();
        margin += static_cast<float>(std::max(0, text->fontSize));
    } else if (const auto* image = dynamic_cast<const Image*>(g)) {
        if (image->shadowSize > 0) margin += image->shadowSize * 1.35f;
        margin += std::max(0.0f, image->outlineWidth);
    }
    return margin;
}

// Whether no point of `bounds` is let through by the clip: Rect::Contains counts the edges
// in, so a rectangle that only touches the visible area is kept (it can still be hit).
bool Outside(const Rect& bounds, const ClipNode& clip) {
    if (clip.none) return true;
    const Rect& v = clip.visible;
    return bounds.x > v.x + v.width || bounds.x + bounds.width < v.x || bounds.y > v.y + v.height ||
           bounds.y + bounds.height < v.y;
}

struct Builder {
    std::vector<ClipNode>& clips;
    std::vector<DrawItem>& culled;
    std::vector<std::pair<const Graphic*, float>>& margins;
    std::vector<PendingGroup> groups;
    std::vector<const Canvas*> canvases;
    int sequence = 0;

    // `parentWorld` and `parentRect` are the parent's LocalToWorld() and, when the parent is
    // a rectangle, its rect() (else empty); null for a root.
    void Visit(ViewObject* o, int group, int clip, const Mat4* parentWorld,
               const Rect& parentRect) {
        if (!o->activeInHierarchy() || o->IsDestroying()) return;
        Mat4 world;
        Rect rect;
        if (!parentWorld || o->driven.active) {
            world = o->LocalToWorld();
            rect = o->rect();
        } else {
            world = *parentWorld * o->LocalMatrixWithin(parentRect);
            rect = o->RectWithin(parentRect);
        }
        // The common case first: a leaf (a tile's picture or label) out of view. Only its
        // graphic matters then; a canvas or a mask on it would have nothing below it to sort
        // or clip, and its own graphic would be left out all the same.
        if (o->childCount() == 0 && group >= 0 && clip >= 0 && !groups[group].worldSpace) {
            const Rect bounds = Bounds(world, rect);
            if (Outside(bounds, clips[clip])) {
                const Graphic* graphic = o->GetComponent<Graphic>();
                const float m = Overdraw(graphic);
                if (std::isfinite(m) &&
                    Outside(Bounds(world, {rect.x - m, rect.y - m, rect.width + 2 * m,
                                           rect.height + 2 * m}),
                            clips[clip]) &&
                    !o->GetComponent<Canvas>()) {
                    culled.push_back(DrawItem{o, clip, group, rect, world, bounds});
                    margins.emplace_back(graphic, m);
                    return;
                }
            }
        }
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
        Mask* mask = o->GetComponent<Mask>();
        const bool masks = mask && mask->enabled() && group >= 0;
        const DrawItem item{o, clip, group, rect, world, Bounds(world, rect)};
        // World-space canvases are drawn through a perspective camera: what lies apart in
        // the plane may still meet on screen, so only screen canvases are culled.
        const bool cullable = group >= 0 && clip >= 0 && !groups[group].worldSpace;
        bool outside = false;
        const Graphic* graphic = nullptr;
        float m = 0;
        if (cullable && Outside(item.screenRect, clips[clip])) {
            graphic = o->GetComponent<Graphic>();
            m = Overdraw(graphic);
            outside = std::isfinite(m) &&
                      Outside(Bounds(world, {rect.x - m, rect.y - m, rect.width + 2 * m,
                                             rect.height + 2 * m}),
                              clips[clip]);
        }
        if (outside) {
            culled.push_back(item);
            margins.emplace_back(graphic, m);
        } else if (group >= 0) {
            groups[group].items.push_back(item);
        }
        // Everything below a mask is clipped to its rectangle: when that is out of view,
        // nothing below it can show or be hit.
        if (masks && cullable && Outside(item.screenRect, clips[clip])) {
            if (!outside) culled.push_back(item);  // listed for its shadow, its subtree not
            return;
        }
        if (masks) {
            ClipNode node;
            node.mask = o;
            node.parent = clip;
            node.screenRect = item.screenRect;
            node.axisAligned = IsAxisAligned(world);
            node.rect = rect;
            node.world = world;
            node.visible = node.screenRect;
            if (clip >= 0) {
                const ClipNode& outer = clips[clip];
                const Rect& a = node.screenRect;
                const Rect& b = outer.visible;
                node.none = outer.none || a.x > b.x + b.width || b.x > a.x + a.width ||
                            a.y > b.y + b.height || b.y > a.y + a.height;
                node.visible = a.Intersect(b);
            }
            clips.push_back(node);
            clip = static_cast<int>(clips.size()) - 1;
        }
        const Rect within = o->isRect() ? rect : Rect{};
        for (size_t i = 0; i < o->childCount(); ++i)
            Visit(o->GetChild(i), group, clip, &world, within);
    }
};

}  // namespace

bool DrawList::MarginsChanged() const {
    // The fields these margins come from are plain fields that bump no layout version.
    for (const auto& [graphic, margin] : margins_)
        if (Overdraw(graphic) != margin) return true;
    return false;
}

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
    if (!force && version == version_ && !CanvasesChanged() && !MarginsChanged()) return;
    version_ = version;
    items_.clear();
    clips_.clear();
    groups_.clear();
    targets_.clear();
    culled_.clear();
    margins_.clear();
    canvases_.clear();
    Builder b{clips_, culled_, margins_, {}, {}, 0};
    for (ViewObject* root : scene.roots()) b.Visit(root, -1, -1, nullptr, Rect{});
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
                targets_.push_back(RaycastTarget{item.object, item.clip, IsAxisAligned(item.world),
                                                 item.screenRect, graphic});
            }
        }
    }
}

bool DrawList::IsCulled(const ViewObject* object) const {
    // Listed: in view, whatever its ancestors are. Not listed: culled itself, or below a
    // culled mask whose subtree was not walked.
    for (const DrawItem& item : items_)
        if (item.object == object) return false;
    for (const ViewObject* o = object; o; o = o->parent()) {
        for (const DrawItem& item : culled_)
            if (item.object == o) return true;
    }
    return false;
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
