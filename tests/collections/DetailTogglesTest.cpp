// The detail views' collect and contrast buttons reach the toggles through the hooks that
// InstallDetailToggles sets: against catalog-demo, signed in with the demo account.
#include <string>
#include <vector>

#include "ToggleFixture.h"
#include "browse/DetailBrowser.h"
#include "collections/ContrastButton.h"
#include "collections/DetailToggles.h"
#include "contrast/ContrastSet.h"

namespace net_test {
namespace {

using contrast::ContrastSet;

class DetailTogglesTest : public DemoToggleTest {
  protected:
    void SetUp() override {
        DemoToggleTest::SetUp();
        ContrastSet::Clear();
        collections::InstallDetailToggles();
    }
    void TearDown() override {
        ImageManagerYangPin::collectToggle = nullptr;
        ImageManagerYangPin::contrastToggle = nullptr;
        ImageManager::collectToggle = nullptr;
        ImageManager::contrastToggle = nullptr;
        ContrastSet::Clear();
        DemoToggleTest::TearDown();
    }
};

TEST_F(DetailTogglesTest, TheSampleBrowsersCollectButtonCollectsOnTheService) {
    ASSERT_TRUE(ImageManagerYangPin::collectToggle);
    ASSERT_TRUE(ImageManager::collectToggle);
    ImageManagerYangPin::collectToggle(first);
    EXPECT_TRUE(CollectToggles::MaterialCollected(first));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Collected(), std::vector<std::int32_t>{Material(first)->id});
    ImageManagerYangPin::collectToggle(first);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Collected().empty());
    EXPECT_FALSE(Shown("ErrorPanel")) << ErrorText();

    // A key under which nothing is cached cannot be collected: the panel says why.
    ImageManagerYangPin::collectToggle(JsonData::IP + "/nothing/here.jpg");
    EXPECT_TRUE(Shown("ErrorPanel"));
    EXPECT_FALSE(ErrorText().empty());
}

TEST_F(DetailTogglesTest, TheContrastButtonKeepsTwoAndSaysWhenTheSetIsFull) {
    ASSERT_GE(materials.size(), 3u);
    const std::string third = CacheMaterial(materials[2]);
    ImageManagerYangPin::contrastToggle(first);
    ImageManagerYangPin::contrastToggle(second);
    EXPECT_EQ(ContrastSet::Keys(), (std::vector<std::string>{first, second}));
    EXPECT_FALSE(Shown("ErrorPanel"));

    ImageManagerYangPin::contrastToggle(third);
    EXPECT_EQ(ContrastSet::Keys(), (std::vector<std::string>{first, second}));
    EXPECT_TRUE(Shown("ErrorPanel"));
    EXPECT_EQ(ErrorText(), collections::ContrastButton::FullText());

    // A second press takes a material out again, and then the third one fits.
    ImageManagerYangPin::contrastToggle(first);
    ImageManagerYangPin::contrastToggle(third);
    EXPECT_EQ(ContrastSet::Keys(), (std::vector<std::string>{second, third}));
}

}  // namespace
}  // namespace net_test
