// Layout files: a base template shared by the layouts and the overrides of one layout, by
// object path; an override that names nothing of the base is an error at its own place.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "host/Graphics.h"
#include "host/Template.h"

using namespace host;

namespace {

const std::string kLayout = std::string(HOST_TEST_RESOURCES) + "/layout";

class TemplateLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterBuiltinComponents();
        Resources::SetSearchPaths({kLayout + "/phone", kLayout + "/common"});
    }
    void TearDown() override { Resources::SetSearchPaths({HOST_TEST_RESOURCES}); }
    static ViewObject* Node(const TemplatePtr& t, const std::string& path) {
        return path == "." ? t->root() : t->root()->Find(path);
    }
};

TEST_F(TemplateLayoutTest, TheLayoutOverridesWhatItNamesAndKeepsTheRest) {
    TemplatePtr phone = Resources::LoadTemplate("ui/Card");
    ASSERT_TRUE(phone);
    Resources::SetSearchPaths({kLayout + "/common"});
    TemplatePtr common = Resources::LoadTemplate("ui/Card");
    ASSERT_TRUE(common);

    EXPECT_EQ(phone->root()->GetComponent<Image>()->cornerRadius, 36);
    EXPECT_EQ(common->root()->GetComponent<Image>()->cornerRadius, 16);
    EXPECT_EQ(phone->root()->GetComponent<Image>()->color,
              common->root()->GetComponent<Image>()->color);

    ViewObject* title = Node(phone, "Title");
    EXPECT_EQ(title->GetComponent<Text>()->fontSize, 52);
    EXPECT_EQ(title->GetComponent<Text>()->text, "Title");
    EXPECT_EQ(title->anchoredPosition(), (Vec2{32, -24}));
    // "size" over the base's "sizeDelta": the layout's value wins whatever the spelling.
    EXPECT_EQ(title->sizeDelta(), (Vec2{1320, 90}));
    EXPECT_EQ(title->pivot(), (Vec2{0, 1}));
    EXPECT_EQ(Node(common, "Title")->sizeDelta(), (Vec2{600, 40}));

    // Over a stretched rectangle: still stretched, with the layout's size delta.
    ViewObject* body = Node(phone, "Body");
    EXPECT_EQ(body->anchorMin(), (Vec2{0, 0}));
    EXPECT_EQ(body->anchorMax(), (Vec2{1, 1}));
    EXPECT_EQ(body->sizeDelta(), (Vec2{0, -200}));

    // One anchor over the base's single "anchor": the other stays where the base put it.
    ViewObject* hint = Node(phone, "Hint");
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_FALSE(Node(common, "Hint")->activeSelf());
    EXPECT_EQ(hint->anchorMin(), (Vec2{0, 0}));
    EXPECT_EQ(hint->anchorMax(), (Vec2{0.5f, 0}));
    EXPECT_EQ(hint->GetComponent<Text>()->text, "a longer hint");
    EXPECT_EQ(hint->GetComponent<Text>()->fontSize, 18);
    EXPECT_EQ(phone->root()->childCount(), common->root()->childCount());
}

TEST_F(TemplateLayoutTest, NestedTemplatesChainsAndAliases) {
    // A node made from another template takes rectangle members over its template's, and
    // the children the base added to it can be overridden.
    TemplatePtr twice = Resources::LoadTemplate("ui/Twice");
    ASSERT_TRUE(twice);
    ViewObject* button = Node(twice, "Body/Button");
    EXPECT_EQ(button->anchoredPosition(), (Vec2{7, 8}));
    EXPECT_EQ(button->sizeDelta(), (Vec2{48, 48})) << "from the nested template";
    EXPECT_EQ(button->Find("Icon")->GetComponent<Text>()->text, "arrow_back");
    EXPECT_EQ(Node(twice, "Body/Button/Extra")->sizeDelta(), (Vec2{6, 6}));

    // A layout file may build on another layout file (ui/Wide, whose base ui/Card is this
    // layout's file); "position" replaces "anchoredPosition".
    TemplatePtr chain = Resources::LoadTemplate("ui/Chain");
    ASSERT_TRUE(chain);
    EXPECT_EQ(Node(chain, "Title")->GetComponent<Text>()->fontSize, 99);
    EXPECT_EQ(Node(chain, "Title")->anchoredPosition(), (Vec2{1, 2}));
    EXPECT_EQ(Node(chain, "Title")->sizeDelta(), (Vec2{1320, 90}));
}

// A node made from a nested template overrides objects of its own copy; the other copies and
// the cached template keep their values.
TEST_F(TemplateLayoutTest, NestedTemplateNodesOverrideTheirCopy) {
    TemplatePtr pages = Resources::LoadTemplate("ui/Pages");
    ASSERT_TRUE(pages);
    ViewObject* a = Node(pages, "A");
    ViewObject* b = Node(pages, "B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Find("Title")->GetComponent<Text>()->text, "A title");
    EXPECT_EQ(a->Find("Title")->GetComponent<Text>()->fontSize, 52) << "the layout's value stays";
    EXPECT_TRUE(a->Find("Hint")->activeSelf()) << "as the phone's layout file has it";
    EXPECT_EQ(b->Find("Title")->GetComponent<Text>()->text, "Title");
    EXPECT_FALSE(b->Find("Hint")->activeSelf());
    EXPECT_FALSE(b->activeSelf()) << "the node's own members apply after";
    EXPECT_EQ(b->Find("Body/Button")->anchoredPosition(), (Vec2{3, 4}));
    EXPECT_EQ(Resources::LoadTemplate("ui/Card")->root()->Find("Title")->GetComponent<Text>()->text,
              "Title");
}

TEST_F(TemplateLayoutTest, OverridesThatNameNothingOfTheBaseAreErrorsAtTheirPlace) {
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"bad/MissingPath",
         R"(bad/MissingPath: overrides["Titel"]: no object "Titel" in the base)"},
        {"bad/Ambiguous", R"(bad/Ambiguous: overrides["Body/Row"]: "Body/Row" names 2 objects)"},
        {"bad/NestedInside",
         R"(bad/NestedInside: overrides["Body/Button/Icon"]: no object "Body/Button/Icon" in the base (objects of a nested template are overridden in it))"},
        {"bad/UnknownMember",
         R"(bad/UnknownMember: overrides["Title"]/colour: unknown member or component type "colour")"},
        {"bad/NoSuchComponent",
         R"(bad/NoSuchComponent: overrides["Title"]/Image: no component Image on "Title" in the base)"},
        {"bad/UnknownField",
         R"(bad/UnknownField: overrides["Title"]/Text/fontSise: unknown field of Text)"},
        {"bad/UnknownRect",
         R"(bad/UnknownRect: overrides["Title"]/rect/width: unknown rectangle member)"},
        {"bad/NoRect",
         R"(bad/NoRect: overrides["Plain"]/rect: the object has no rectangle to override)"},
        {"bad/WrongValue",
         R"(bad/WrongValue: overrides["Title"]/Text/fontSize: expected a number, found a string)"},
        {"bad/WrongRectValue",
         R"(bad/WrongRectValue: overrides["Title"]/rect/size: expected a list of 2 numbers, found a list)"},
        {"bad/Structure",
         R"(bad/Structure: overrides["Title"]/children: cannot be overridden (a layout keeps the structure))"},
        {"bad/BadRef",
         R"(bad/BadRef: overrides["Hint"]/Button/targetGraphic: path "Nope" does not resolve)"},
        {"bad/NestedOverride",
         R"(bad/NestedOverride: /children/0: overrides["Title"]/Text/fontSise: unknown field of Text)"},
        {"bad/NestedValue",
         R"(bad/NestedValue: /children/0: overrides["Title"]/Text/fontSize: expected a number, found a string)"},
        {"bad/OverridesAlone",
         R"(bad/OverridesAlone: /children/0/overrides: overrides go with a "template")"},
        {"bad/ExtraKey", R"(bad/ExtraKey: /name: a layout file has only "base" and "overrides")"},
        {"bad/NoBase", "bad/NoBase: /base: bad/NoBase: no further file of that path to build on"},
        {"bad/MissingBase", "bad/MissingBase: /base: ui/Nope: no such template"},
        {"bad/LoopA", "bad/LoopA: /base: bad/LoopB: /base: bad/LoopA: template includes itself"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Resources::LoadTemplate(c.path, &error)) << c.path;
        EXPECT_EQ(error, c.message);
    }
}

}  // namespace
