/*
 * Works out the height and spacing of a tile container from the tile count and the screen shape;
 * ApplyGrid combines the three pure helpers and writes the result to the container.
 */
#include "browse/PhoneGrid.h"

#include "host/Layout.h"
#include "host/Scene.h"
#include "host/ViewObject.h"

namespace browse {

int GridRows(int count) {
    // Integer division: 3 tiles give 1 row, 4 give 4 / 3 + 1 = 2, and 7 give 3.
    return count < 4 ? 1 : count / 3 + 1;
}

float ScreenRatio(host::Vec2 screen) {
    if (screen.x <= 0) return 0;
    return static_cast<float>(screen.y) / static_cast<float>(screen.x);
}

host::Vec2 GridSpacing(float ratio) {
    constexpr float kSixteenByNine = 16.0f / 9.0f;  // 1.7777778
    constexpr float kThirteenBySix = 13.0f / 6.0f;  // 2.1666667
    // A 1080 x 1920 screen equals the lower bound and gets 140; 1080 x 2340 equals the upper bound
    // and gets 60.
    if (ratio > kSixteenByNine && ratio <= kThirteenBySix) return {60, 200};
    return {140, 200};
}

int ApplyGrid(host::ViewObject* content, int count, float tileHeight, bool spacing,
              float* resolutionProportion) {
    const int rows = GridRows(count);
    if (!content) return rows;
    content->SetSizeDelta({0, static_cast<float>(rows) * tileHeight});
    if (spacing) {
        const host::Scene* scene = content->scene();
        const float ratio = ScreenRatio(scene ? scene->screenSize() : host::Vec2{});
        // Left unwritten without spacing or a container, so the caller must initialise it.
        if (resolutionProportion) *resolutionProportion = ratio;
        if (auto* grid = content->GetComponent<host::GridLayoutGroup>())
            grid->spacing = GridSpacing(ratio);
    }
    return rows;
}

}  // namespace browse
