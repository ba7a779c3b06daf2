/*
 * Arranges a grid's active children in cells of equal size. ApplyLayout gets column and row counts
 * from the constraint, aligns the whole block inside the padding, then writes anchors, size and
 * position to each child; PreferredHeight uses the same counts without moving anything.
 * Controllers register with their scene when enabled and leave it when disabled. Vertical
 * distances are measured downwards from the top and negated only when written.
 */
#include "host/Layout.h"

#include <algorithm>
#include <cmath>

#include "host/Scene.h"

namespace host {

void LayoutController::OnEnable() {
    if (Scene* s = viewObject()->scene()) s->RegisterLayout(this);
}

void LayoutController::OnDisable() {
    if (Scene* s = viewObject()->scene()) s->UnregisterLayout(this);
}

namespace {
// Inactive children are left out entirely, so they take no cell and leave no gap.
std::vector<ViewObject*> ActiveChildren(ViewObject* o) {
    std::vector<ViewObject*> out;
    for (size_t i = 0; i < o->childCount(); ++i) {
        ViewObject* c = o->GetChild(i);
        if (c->activeSelf() && !c->IsDestroying()) out.push_back(c);
    }
    return out;
}
}  // namespace

int GridLayoutGroup::ColumnCount(int count) const {
    if (count <= 0) return 0;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            return std::max(1, constraintCount);
        case Constraint::FixedRowCount: {
            int rows = std::max(1, constraintCount);
            // Rounds up so that all children fit: 7 children in 3 rows need (7 + 2) / 3 = 3
            // columns.
            return std::max(1, (count + rows - 1) / rows);
        }
        case Constraint::Flexible: {
            float width = viewObject()->rect().width - padding.left - padding.right;
            // N columns have only N - 1 gaps, so one spacing is added to the width: 320 wide with
            // cells of 100 and spacing 10 gives 330 / 110 = 3. The small addend keeps an exact fit
            // from rounding down to 2, and the lower bound of 1 prevents a division by zero.
            int cols = static_cast<int>(
                std::floor((width + spacing.x + 0.001f) / std::max(1.0f, cellSize.x + spacing.x)));
            return std::clamp(cols, 1, count);
        }
    }
    return 1;
}

int GridLayoutGroup::RowCount(int count) const {
    int cols = ColumnCount(count);
    // An empty grid has 0 columns, which must not become the divisor.
    return cols > 0 ? (count + cols - 1) / cols : 0;
}

float GridLayoutGroup::PreferredHeight() const {
    int n = static_cast<int>(ActiveChildren(viewObject()).size());
    int rows = RowCount(n);
    // The max keeps an empty grid from subtracting a spacing. Three rows of 50 with spacing 10 and
    // no padding give 170.
    return padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
}

void GridLayoutGroup::ApplyLayout() {
    ViewObject* self = viewObject();
    auto children = ActiveChildren(self);
    const int n = static_cast<int>(children.size());
    if (n == 0) return;
    int cols = ColumnCount(n);
    int rows = RowCount(n);
    if (startAxis == Axis::Vertical) {
        // Fill down the columns first: the constraint still names columns.
        rows = std::max(1, (n + cols - 1) / cols);
    }
    // Two children under a fixed count of 5 are aligned as a block two cells wide, not five.
    const int usedCols = std::min(cols, n);
    const Rect r = self->rect();
    const float needW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
    const float needH = rows * cellSize.y + (rows - 1) * spacing.y;
    const float availW = r.width - padding.left - padding.right;
    const float availH = r.height - padding.top - padding.bottom;
    const int a = static_cast<int>(childAlignment);
    // Alignment 5 gives 5 % 3 = 2 and 5 / 3 = 1, so factors 1 and 0.5: right edge, middle height.
    const float alignX = (a % 3) * 0.5f;
    const int alignRow = a / 3;  // alignments are a 3x3 grid, row by row
    const float alignY = alignRow * 0.5f;
    // If the cells need more room than there is, the difference is negative and a centred grid
    // sticks out equally on both sides.
    const float startX = padding.left + (availW - needW) * alignX;
    const float startY = padding.top + (availH - needH) * alignY;
    const bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    const bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        int col, row;
        if (startAxis == Axis::Horizontal) {
            col = i % cols;
            row = i / cols;
        } else {
            // With 3 rows, child 4 lands in row 1 of column 1.
            row = i % rows;
            col = i / rows;
        }
        // Mirrors the index within the used columns, so with three of them column 0 becomes 2.
        if (fromRight) col = usedCols - 1 - col;
        if (fromBottom) row = rows - 1 - row;
        ViewObject* c = children[i];
        c->SetIsRect(true);
        // Both anchors sit on the parent's top left corner, which makes the anchored position an
        // offset from there.
        c->SetAnchors({0, 1}, {0, 1});
        c->SetSizeDelta(cellSize);
        const Vec2 pv = c->pivot();
        const float x = startX + col * (cellSize.x + spacing.x) + pv.x * cellSize.x;
        // The position refers to the pivot, not to the cell's corner. For row 1 with height 100,
        // spacing 10, pivot 0.5 and startY 0 this is 110 + 50 = 160, stored as -160.
        const float y = startY + row * (cellSize.y + spacing.y) + (1 - pv.y) * cellSize.y;
        c->SetAnchoredPosition({x, -y});
    }
}

}  // namespace host
