#pragma once
// The phone tile grids' layout rule: three tiles to a row, the container as tall as its rows,
// and a horizontal spacing that depends on the screen's height-to-width ratio.
#include "host/Math.h"

namespace host {
class ViewObject;
}

namespace browse {

// Rows for `count` tiles: 1 while count is below 4, otherwise count / 3 + 1.
int GridRows(int count);
// Height divided by width, in single precision (0 for a screen without width).
float ScreenRatio(host::Vec2 screen);
// (60, 200) when 16/9 < ratio <= 13/6 (as single-precision values), otherwise (140, 200).
host::Vec2 GridSpacing(float ratio);

// Sets the container's size offset to (0, rows x tileHeight); with `spacing`, also its grid's
// spacing for the current screen. Returns the rows.
int ApplyGrid(host::ViewObject* content, int count, float tileHeight, bool spacing,
              float* resolutionProportion = nullptr);

}  // namespace browse
