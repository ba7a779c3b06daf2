#pragma once
// The draw order of the scene, shared by the renderer and the pointer hit test: canvases by
// sorting order (a nested canvas with overrideSorting is a group of its own), their objects
// in sibling order, each with the chain of masks that clips it.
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
};

struct DrawItem {
    ViewObject* object = nullptr;
    int clip = -1;  // index into clips(), -1 unclipped
    int group = 0;  // index into groups()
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
    // The topmost raycast target under a screen point, or null.
    ViewObject* Raycast(Vec2 screen) const;
    bool PassesClip(int clip, Vec2 screen) const;

  private:
    std::vector<DrawItem> items_;
    std::vector<ClipNode> clips_;
    std::vector<DrawGroup> groups_;
    std::vector<RaycastTarget> targets_;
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
