// The gallery's "Zoom & drag" card with the real template: its references resolve, the wheel
// zooms the picture, a drag pans it inside its area and a chip drags inside its board.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "app/AppComponents.h"
#include "host/Harness.h"
#include "host/Template.h"
#include "host/ViewObject.h"
#include "platform/ImageDecoder.h"
#include "proofing/DragOnPic.h"
#include "proofing/MapController.h"
#include "proofing/ProofingRegistration.h"

namespace {

using host::Rect;
using host::Vec2;

// The platform's decoder, as the program installs it.
host::PicturePtr Decode(const std::string& bytes, const std::string& source, std::string* error) {
    auto d = platform::ImageDecoder::Decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!d) {
        if (error) *error = d.error;
        return nullptr;
    }
    return std::make_shared<host::Picture>(d.image->width, d.image->height,
                                           std::move(d.image->rgba), source);
}

TEST(GalleryPicturesTest, TheCardZoomsPansAndDrags) {
    const std::string repo = VINTORELK_RESOURCES;
    host::Resources::SetSearchPaths({repo + "/desktop", repo + "/common"});
    host::Resources::SetPictureDecoder(Decode);
    // Tall enough for the card's row to be on screen.
    host::Harness harness({1910, 1925});
    proofing::RegisterProofingComponents();
    app::RegisterAppComponents();
    std::string error;
    host::ViewObject* folder = harness.Load("Gallery", nullptr, &error);
    ASSERT_NE(folder, nullptr) << error;
    // The scene file is a folder of roots, as the program loads it.
    for (host::ViewObject* root : folder->children()) root->SetParent(nullptr);
    harness.RunFrames(2);

    host::ViewObject* picture = harness.Find("Pictures/Zoom/Picture");
    host::ViewObject* zoom = harness.Find("Pictures/Zoom");
    ASSERT_TRUE(picture && zoom);
    auto* map = picture->GetComponent<proofing::MapController>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->image.Get(), picture);
    EXPECT_EQ(map->canvas.Get(), zoom);

    ASSERT_TRUE(harness.Wheel("Pictures/Zoom/Picture", 3));
    EXPECT_NEAR(map->scale(), 1.25f * 1.25f * 1.25f, 1e-3f);
    const Rect zoomed = map->PictureScreenRect();
    ASSERT_TRUE(harness.Drag("Pictures/Zoom/Picture", {-60, 40}));
    const Rect panned = map->PictureScreenRect();
    EXPECT_NEAR(panned.x - zoomed.x, -60, 0.1f);
    EXPECT_NEAR(panned.y - zoomed.y, 40, 0.1f);
    const Rect area = zoom->WorldRect();
    EXPECT_LE(panned.x, area.x);
    EXPECT_GE(panned.Max().x, area.Max().x);
    EXPECT_LE(panned.y, area.y);
    EXPECT_GE(panned.Max().y, area.Max().y);

    host::ViewObject* chip = harness.Find("Pictures/Board/ChipA");
    ASSERT_NE(chip, nullptr);
    const Vec2 before = chip->WorldRect().Min();
    ASSERT_TRUE(harness.Drag("Pictures/Board/ChipA", {0, -90}));
    EXPECT_NEAR(chip->WorldRect().y - before.y, -90, 0.1f);
    EXPECT_EQ(chip->GetSiblingIndex(), static_cast<int>(chip->parent()->childCount()) - 1);
}

}  // namespace
