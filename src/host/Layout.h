#pragma once
// Layout components place their children once a frame (and when the scene asks for it):
// GridLayoutGroup arranges the active children in a grid of equal cells.
#include "host/Component.h"
#include "host/Graphics.h"
#include "host/Math.h"

namespace host {

class LayoutController : public Component {
  public:
    virtual void ApplyLayout() = 0;
    void OnEnable() override;
    void OnDisable() override;
};

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class GridLayoutGroup : public LayoutController {
  public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    RectOffset padding;
    Vec2 cellSize{100, 100};
    Vec2 spacing;
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    // Columns and rows for `count` children in the current rectangle.
    int ColumnCount(int count) const;
    int RowCount(int count) const;
    // Height the grid needs for its active children (padding included).
    float PreferredHeight() const;
    void ApplyLayout() override;
};

}  // namespace host
