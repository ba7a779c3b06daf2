/*
 * Puts small scenes built in memory through the waiting, shown and broken states and checks the
 * reported look along with the colour, texture and icon left behind. One tile is taken from
 * waiting to shown to broken and back, so each step starts from what the last one left. Other
 * tiles lack the state icon, or the picture as well, or hold an Image where the first has a
 * RawImage.
 */
#include "browse/TilePicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/Graphics.h"
#include "host/Picture.h"
#include "host/Scene.h"

namespace {

using browse::tile_picture::Look;
namespace tp = browse::tile_picture;

// A tile as the templates make them: a picture under "Mask/Img" (or "Img") and a "State" icon.
struct Tile {
    // The scene has to be declared first: members are initialised in order of declaration, and the
    // next one already calls it.
    host::Scene scene;
    host::ViewObject* tile = scene.CreateObject("Tile");
    host::RawImage* img = nullptr;
    host::Text* state = nullptr;
    explicit Tile(bool masked, bool withState = true) {
        host::ViewObject* parent = masked ? scene.CreateObject("Mask", tile) : tile;
        img = scene.CreateObject("Img", parent)->AddComponent<host::RawImage>();
        if (withState) state = scene.CreateObject("State", tile)->AddComponent<host::Text>();
    }
};

host::PicturePtr OnePixel() {
    return std::make_shared<host::Picture>(1, 1, std::vector<std::uint8_t>{255, 0, 0, 255});
}

TEST(TilePictureTest, WaitingShownAndBrokenLooks) {
    for (bool masked : {true, false}) {
        Tile t(masked);
        tp::ShowWaiting(t.tile);
        EXPECT_EQ(tp::LookOf(t.tile), Look::Waiting);
        EXPECT_EQ(t.img->color, tp::kEmptyFill);
        EXPECT_EQ(t.state->text, tp::kWaitingIcon);
        EXPECT_TRUE(t.state->viewObject()->activeSelf());

        tp::ShowPicture(t.tile, OnePixel());
        EXPECT_EQ(tp::LookOf(t.tile), Look::Shown);
        EXPECT_EQ(t.img->color, host::Color::White());
        EXPECT_FALSE(t.state->viewObject()->activeSelf());

        // A picture that is no picture is a broken one, never a white hole.
        tp::ShowPicture(t.tile, nullptr);
        EXPECT_EQ(tp::LookOf(t.tile), Look::Broken);
        EXPECT_EQ(t.img->texture, nullptr);
        EXPECT_EQ(t.state->text, tp::kBrokenIcon);

        tp::ShowWaiting(t.tile);  // the tile is reused for the next page
        EXPECT_EQ(tp::LookOf(t.tile), Look::Waiting);
    }
}

TEST(TilePictureTest, AnImagePictureSlotWorksAsARawImageOne) {
    host::Scene scene;
    host::ViewObject* tile = scene.CreateObject("Tile");
    auto* image = scene.CreateObject("Img", tile)->AddComponent<host::Image>();
    tp::ShowPicture(tile, OnePixel());
    EXPECT_NE(image->picture, nullptr);
    EXPECT_EQ(tp::LookOf(tile), Look::Shown);
    tp::ShowWaiting(tile);
    // The old picture has to go as well as the colour, or a reused tile would still hold the
    // picture of the page before.
    EXPECT_EQ(image->picture, nullptr);
    EXPECT_EQ(image->color, tp::kEmptyFill);
}

TEST(TilePictureTest, TilesWithoutAStateIconOrPictureAreLeftAlone) {
    Tile plain(false, /*withState=*/false);
    tp::ShowBroken(plain.tile);
    EXPECT_EQ(plain.img->color, tp::kEmptyFill);
    // Without the icon the empty fill is all that is left to read, and a waiting tile has the same
    // fill.
    EXPECT_EQ(tp::LookOf(plain.tile), Look::Waiting);  // nothing tells it apart

    host::Scene scene;
    host::ViewObject* bare = scene.CreateObject("Bare");
    // Neither of these two calls has a check of its own; they pass by returning on a tile with no
    // slots and on a null tile.
    tp::ShowWaiting(bare);
    tp::ShowPicture(nullptr, OnePixel());
    EXPECT_EQ(tp::LookOf(bare), Look::None);
}

}  // namespace
