// The collect and contrast buttons on tiles of a small scene of their own, driven by real
// clicks, with the real service client against catalog-demo: every mark follows the toggles,
// wherever they were made.
#include <memory>
#include <string>
#include <vector>

#include "ToggleFixture.h"
#include "collections/CollectButton.h"
#include "collections/CollectionsRegistration.h"
#include "collections/ContrastButton.h"
#include "contrast/ContrastSet.h"
#include "host/Registration.h"

namespace net_test {
namespace {

using contrast::ContrastSet;

// Three result tiles (named like the lists name them: the key of their material), each with
// a collect button (label "Text"), a contrast button, a contrast badge and a picture; one
// compare control and one message line for all.
std::string TileScene() {
    std::string tiles;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "tile" + std::to_string(i);
        const std::string x = std::to_string(0.2 + 0.3 * i);
        if (!tiles.empty()) tiles += ",";
        tiles += R"({"name": ")" + name + R"(", "rect": {"anchor": [)" + x +
                 R"(, 0.5], "size": [300, 500]},
          "components": [{"type": "Image"}],
          "children": [
            {"name": "Img", "rect": {"anchor": [0.5, 0.7], "size": [250, 250]},
             "components": [{"type": "RawImage"}]},
            {"name": "Collect", "rect": {"anchor": [0.3, 0.2], "size": [120, 60]},
             "components": [{"type": "Image"},
                            {"type": "CollectButton", "label": ")" +
                 name + R"(/Collect/Text"}],
             "children": [{"name": "Text", "rect": {"stretch": true},
                           "components": [{"type": "Text"}]}]},
            {"name": "Contrast", "rect": {"anchor": [0.7, 0.2], "size": [120, 60]},
             "components": [{"type": "Image"},
                            {"type": "ContrastButton", "picture": ")" +
                 name + R"(/Img",
                             "badge": ")" +
                 name + R"(/Badge", "compareControl": "Compare",
                             "message": "Message"}]},
            {"name": "Badge", "active": false, "rect": {"anchor": [0.5, 0.95], "size": [120, 40]},
             "components": [{"type": "Image"}],
             "children": [{"name": "Name", "rect": {"stretch": true},
                           "components": [{"type": "Text"}]}]}
          ]})";
    }
    return R"({"name": "Tiles", "rect": {"stretch": true}, "children": [)" + tiles +
           R"(, {"name": "Compare", "active": false, "rect": {"anchor": [0.5, 0.1], "size": [200, 80]},
              "components": [{"type": "Image"}, {"type": "Button"}]},
            {"name": "Message", "rect": {"anchor": [0.5, 0.9], "size": [900, 60]},
              "components": [{"type": "Text"}]}]})";
}

class TileButtonsTest : public DemoToggleTest {
  protected:
    void SetUp() override {
        DemoToggleTest::SetUp();
        if (HasFatalFailure()) return;
        JsonData::contrastTexture.clear();
        JsonData::stepCount = 0;
        collections::RegisterCollectionsComponents();
        // The tiles' materials: samples 0 and 1, and a pattern-free third sample.
        for (int i = 0; i < 3; ++i)
            JsonData::cacheData.emplace(
                "tile" + std::to_string(i),
                std::make_shared<JsonData::MaterialModel>(materials.at(static_cast<size_t>(i))));
        std::string error;
        tiles = harness->LoadJson(TileScene(), root, &error);
        ASSERT_NE(tiles, nullptr) << error;
        harness->RunFrames(1);
    }
    std::string Text(const std::string& path) {
        return harness->TextOf("Tiles/" + path).value_or("<none>");
    }
    bool ShownAt(const std::string& path) { return harness->IsShown("Tiles/" + path); }
    void Click(const std::string& path) {
        const auto result = harness->Click("Tiles/" + path);
        ASSERT_TRUE(result.ok) << result.error;
    }
    host::ViewObject* tiles = nullptr;
};

TEST_F(TileButtonsTest, CollectButtonsFollowTheServiceAndEachOther) {
    EXPECT_EQ(Text("tile0/Collect/Text"), "加入收藏");
    Click("tile0/Collect");
    EXPECT_EQ(Text("tile0/Collect/Text"), "取消收藏");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Collected(), std::vector<std::int32_t>{materials[0].id});

    // Another view toggles the same material: this button follows.
    ASSERT_EQ(CollectToggles::ToggleMaterial("tile0"), CollectToggles::Outcome::Sent);
    harness->RunFrames(1);
    EXPECT_EQ(Text("tile0/Collect/Text"), "加入收藏");
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Collected().empty());

    // A refused change puts the label back and says why.
    const std::int32_t own = JsonData::cid;
    JsonData::cid = own + 1;
    {
        // The label flips at the click and back at the refusal; the refusal may already be in
        // by the end of the click's frames, so the marks are counted rather than looked at.
        JudgeCounter judged;
        Click("tile1/Collect");
        ASSERT_TRUE(Settle());
        EXPECT_EQ(judged.count, 2);
    }
    EXPECT_EQ(Text("tile1/Collect/Text"), "加入收藏");
    EXPECT_TRUE(Shown("ErrorPanel"));
    EXPECT_EQ(ErrorText().rfind("未能加入收藏", 0), 0u) << ErrorText();
    JsonData::cid = own;
    EXPECT_TRUE(Collected().empty());
}

TEST_F(TileButtonsTest, ContrastButtonsKeepTheSetAndTheBadges) {
    auto picture = std::make_shared<host::Picture>(2, 2, std::vector<std::uint8_t>(16, 200));
    tiles->Find("tile0/Img")->GetComponent<host::RawImage>()->texture = picture;

    Click("tile0/Contrast");
    EXPECT_TRUE(ShownAt("tile0/Badge"));
    EXPECT_EQ(Text("tile0/Badge/Name"), "对比1");
    EXPECT_FALSE(ShownAt("Compare"));
    EXPECT_EQ(JsonData::contrastTexture.find("tile0")->second.tx, picture);

    Click("tile1/Contrast");
    EXPECT_EQ(Text("tile1/Badge/Name"), "对比2");
    EXPECT_TRUE(ShownAt("Compare"));
    EXPECT_EQ(JsonData::stepCount, 2);

    // A third is refused in words; the set stays as it was.
    Click("tile2/Contrast");
    EXPECT_FALSE(ShownAt("tile2/Badge"));
    EXPECT_EQ(JsonData::stepCount, 2);
    EXPECT_EQ(Text("Message"), collections::ContrastButton::FullText());

    // Taking the first out renumbers the other and hides the compare control.
    Click("tile0/Contrast");
    EXPECT_FALSE(ShownAt("tile0/Badge"));
    EXPECT_EQ(Text("tile1/Badge/Name"), "对比1");
    EXPECT_FALSE(ShownAt("Compare"));
    EXPECT_EQ(Text("Message"), "");
    EXPECT_EQ(ContrastSet::Keys(), std::vector<std::string>{"tile1"});

    // A change made elsewhere (a section change empties the set) reaches every badge.
    JsonData::ArmContrastReset();
    ASSERT_TRUE(ContrastSet::EnterSection(JsonData::MathType::YangPin));
    EXPECT_FALSE(ShownAt("tile1/Badge"));
    EXPECT_EQ(JsonData::stepCount, 0);
}

}  // namespace
}  // namespace net_test
