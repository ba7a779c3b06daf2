#pragma once
// The draw order of the scene, shared by the renderer and the pointer hit test: canvases by
// sorting order (a nested canvas with overrideSorting is a group of its own), their objects
// in sibling order, each with the chain of masks that clips it.
//
// Objects of a screen canvas that lie wholly outside the masks above them (a tile scrolled
// out of a scroll view's viewport), with all they may draw past their rectangle (shadow,
// glyphs; a label that may overflow its box is always kept), can neither be seen nor hit:
// they are left out of the list (see culled()), and so is everything below a mask whose
// rectangle is out of view.
// A screen of 300 tiles in a scroll view then costs the renderer and the hit test what the
// tiles in view cost.
#include <utility>
#include <vector>

#include "host/Math.h"

namespace host {

class Scene;
class ViewObject;
class Canvas;
class Graphic;

struct ClipNode {
    const ViewObject* mask = nullptr;
    int parent = -1;
    Rect screenRect;          // bounds of the mask on screen
    bool axisAligned = true;  // the rectangle is exactly screenRect
    Rect rect;                // the mask's rect() and LocalToWorld() at the build
    Mat4 world;
    // What this mask and those above it let through: the intersection of their screenRects
    // (`none` when two of them do not meet at all).
    Rect visible;
    bool none = false;
};

struct DrawItem {
    ViewObject* object = nullptr;
    int clip = -1;  // index into clips(), -1 unclipped
    int group = 0;  // index into groups()
    // The object's rect() and LocalToWorld() when the list was built; valid until the
    // next rebuild, since any change to either bumps the layout version.
    Rect rect;
    Mat4 world;
    Rect screenRect;  // bounds of the rectangle on screen
};

struct DrawGroup {
    Canvas* canvas = nullptr;
    int sortingOrder = 0;
    bool worldSpace = false;
    int first = 0;  // items [first, first + count)
    int count = 0;
};

// Every enabled graphic in an overlay canvas; one whose raycastTarget is off is skipped when
// hit testing, so that the flag can change at run time without a rebuild.
struct RaycastTarget {
    ViewObject* object = nullptr;
    int clip = -1;
    bool axisAligned = true;
    Rect screenRect;
    const Graphic* graphic = nullptr;
};

class DrawList {
  public:
    // Rebuilds when anything that moves objects on screen changed since the last build, or a
    // canvas changed its sorting. What it lists stays valid until the next Update.
    void Update(Scene& scene, bool force = false);
    const std::vector<DrawItem>& items() const { return items_; }
    const std::vector<ClipNode>& clips() const { return clips_; }
    const std::vector<DrawGroup>& groups() const { return groups_; }
    const std::vector<RaycastTarget>& targets() const { return targets_; }
    // The objects left out because they lie wholly outside their masks, with what they
    // would have been listed with; their subtrees were still walked unless the object is a
    // mask. A mask whose rectangle is out of view while its shadow reaches in is listed and
    // also named here, since its subtree was not walked.
    const std::vector<DrawItem>& culled() const { return culled_; }
    // Whether `object` or one of its ancestors was left out as lying outside its masks.
    bool IsCulled(const ViewObject* object) const;
    // The topmost raycast target under a screen point, or null.
    ViewObject* Raycast(Vec2 screen) const;
    bool PassesClip(int clip, Vec2 screen) const;

  private:
    std::vector<DrawItem> items_;
    std::vector<ClipNode> clips_;
    std::vector<DrawGroup> groups_;
    std::vector<RaycastTarget> targets_;
    std::vector<DrawItem> culled_;
    // The graphic of each object culled by its rectangle and how far past it the graphic
    // draws: a graphic that comes to draw further (a shadow set) rebuilds the list.
    std::vector<std::pair<const Graphic*, float>> margins_;
    bool MarginsChanged() const;
    // The sorting of every canvas seen at the last build (plain fields that may change).
    struct CanvasState {
        const Canvas* canvas;
        int sortingOrder;
        bool overrideSorting;
        int renderMode;
    };
    std::vector<CanvasState> canvases_;
    bool CanvasesChanged() const;
    unsigned long long version_ = 0;
};

}  // namespace host
