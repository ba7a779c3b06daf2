// A long result grid keeps pictures only near its view: against catalog-demo's list pictures,
// with the real picture downloader and its disk cache.
#include "browse/VisiblePictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "browse/PictureAddress.h"
#include "browse/TilePicture.h"

namespace {

using browse::tile_picture::Look;
namespace tp = browse::tile_picture;

constexpr int kTiles = 60;  // 20 rows of 3; the view shows about 4 rows

// A vertical scroll view 1440 x 2400 over a grid of 400 x 600 tiles named with the demo's
// sample list pictures, and one tile whose name is no address.
std::string GridJson() {
    std::string tiles;
    for (int i = 1; i <= kTiles; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "S%04d", i);
        const std::string name =
            browse::PictureAddress(std::string("/Image/sample/list/") + code + ".jpg");
        tiles += R"({"name": ")" + name + R"(", "rect": {"size": [400, 600]}, "children": [
          {"name": "Mask", "children": [{"name": "Img", "components": [{"type": "RawImage"}]}]},
          {"name": "State", "components": [{"type": "Text", "font": "Icons"}]}]},)";
    }
    tiles += R"({"name": "Local", "rect": {"size": [400, 600]}, "children": [
          {"name": "Img", "components": [{"type": "RawImage"}]}]})";
    return R"({"name": "Results", "rect": {"stretch": true}, "components": [{"type": "Canvas"}],
      "children": [{"name": "View", "rect": {"anchor": [0.5, 1], "pivot": [0.5, 1], "size": [1440, 2400]},
        "components": [{"type": "Image"}, {"type": "Mask"},
          {"type": "ScrollRect", "content": "View/Content", "horizontal": false,
           "movementType": "Clamped", "inertia": false},
          {"type": "VisiblePictures", "keepViewports": 0.5}],
        "children": [{"name": "Content", "rect": {"anchor": [0.5, 1], "pivot": [0.5, 1], "size": [1440, 12600]},
          "components": [{"type": "GridLayoutGroup", "cellSize": [400, 600],
            "constraint": "FixedColumnCount", "constraintCount": 3}],
          "children": [)" +
           tiles + "]}]}]}";
}

class VisiblePicturesTest : public menu_test::MenuTest {
  protected:
    void LoadGrid() {
        std::string error;
        grid = harness->LoadJson(GridJson(), nullptr, &error);
        ASSERT_NE(grid, nullptr) << error;
        keeper = grid->Find("View")->GetComponent<browse::VisiblePictures>();
        scroll = grid->Find("View")->GetComponent<host::ScrollRect>();
        ASSERT_NE(keeper, nullptr);
        for (host::ViewObject* tile : grid->Find("View/Content")->children()) tiles.push_back(tile);
    }
    // Every tile asks for its picture, as a result fill does.
    void ShowAll() {
        for (host::ViewObject* tile : tiles) {
            if (tile->name() == "Local") continue;
            tp::ShowWaiting(tile);
            host::Ref<host::ViewObject> ref(tile);
            DownLoadManager::Download(
                tile->name(), DownLoadManager::Callback([ref](DownLoadManager::DownCache& c) {
                    if (host::ViewObject* t = ref.Get()) tp::ShowPicture(t, c.tx);
                }));
        }
    }
    std::vector<Look> Looks() const {
        std::vector<Look> looks;
        for (host::ViewObject* tile : tiles) looks.push_back(tp::LookOf(tile));
        return looks;
    }
    int CountLook(Look look) const {
        int n = 0;
        for (Look l : Looks()) n += l == look ? 1 : 0;
        return n;
    }
    host::ViewObject* grid = nullptr;
    browse::VisiblePictures* keeper = nullptr;
    host::ScrollRect* scroll = nullptr;
    std::vector<host::ViewObject*> tiles;
};

TEST_F(VisiblePicturesTest, OnlyTilesNearTheViewKeepTheirPicturesWhileScrolling) {
    BootDemo();
    ASSERT_NO_FATAL_FAILURE(LoadGrid());
    DownLoadManager::memoryCacheBytes = 8u << 20;  // 8 pictures: most must come from the disk
    ShowAll();
    ASSERT_TRUE(Settle(60));
    harness->RunFrames(2);
    // The view (4 rows) and half a view below it (2 rows): 6 rows of 3 keep their pictures.
    std::vector<Look> looks = Looks();
    for (int i = 0; i < kTiles; ++i)
        EXPECT_EQ(looks[i], i < 18 ? Look::Shown : Look::Waiting) << "tile " << i;
    EXPECT_EQ(keeper->DroppedCount(), static_cast<size_t>(kTiles - 18));
    EXPECT_EQ(looks[kTiles], Look::Waiting);  // not an address: never touched

    // To the bottom: the last rows come back (read from the disk cache), the first ones go. The
    // last of the 21 rows holds the tile that is no address, so rows 15 to 19 are kept: 45-59.
    scroll->SetVerticalNormalizedPosition(0);
    harness->RunFrames(2);
    ASSERT_TRUE(Pump([&] { return tp::LookOf(tiles[kTiles - 1]) == Look::Shown; }));
    ASSERT_TRUE(Settle());
    harness->RunFrames(2);
    looks = Looks();
    for (int i = 0; i < kTiles; ++i)
        EXPECT_EQ(looks[i], i >= 45 ? Look::Shown : Look::Waiting) << "tile " << i;

    // Back to the top, and a tile destroyed while its picture is dropped is simply forgotten.
    harness->scene().Destroy(tiles[kTiles - 1]);
    tiles.erase(tiles.begin() + kTiles - 1);
    scroll->SetVerticalNormalizedPosition(1);
    harness->RunFrames(2);
    ASSERT_TRUE(Settle());
    harness->RunFrames(2);
    EXPECT_EQ(tp::LookOf(tiles[0]), Look::Shown);
    EXPECT_EQ(tp::LookOf(tiles[kTiles - 2]), Look::Waiting);
    EXPECT_LE(CountLook(Look::Shown), 18);
}

// Pictures that arrive for far tiles while nothing moves are let go at the next periodic sweep.
TEST_F(VisiblePicturesTest, PicturesArrivingForFarTilesAreLetGoWithoutAMove) {
    BootDemo();
    ASSERT_NO_FATAL_FAILURE(LoadGrid());
    harness->RunFrames(2);
    EXPECT_EQ(keeper->DroppedCount(), 0u);  // nothing was shown, nothing is dropped
    ShowAll();
    ASSERT_TRUE(Settle(60));
    ASSERT_TRUE(Pump([&] { return CountLook(Look::Shown) == 18; }, 5));
    EXPECT_EQ(keeper->DroppedCount(), static_cast<size_t>(kTiles - 18));
}

}  // namespace
