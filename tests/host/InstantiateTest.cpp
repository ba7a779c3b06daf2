// Instantiate: deep copies with components and their configured fields; references inside the
// copied subtree point at the copies, references outside it are kept.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "host/Graphics.h"
#include "host/Instantiate.h"
#include "host/Template.h"

using namespace host;

namespace {

// Checks what Instantiate carries over, using a component that has one field of each interesting
// kind: plain values, a list, single references to an object and to a component, and a list of
// references. Registration decides which fields are configured, and those are what a copy
// receives. The cases build a tree in code or parse a template, copy it, and then compare the copy
// with its source, looking above all at where the references lead.
struct Linker : Component {
    int count = 0;
    float ratio = 0;
    std::string label;
    Color tint;
    std::vector<std::string> words;
    Ref<ViewObject> target;
    Ref<Text> text;
    std::vector<Ref<ViewObject>> targets;
    int runtimeOnly = 0;  // not a configured field: not copied
};

// The names given here are also the keys a template uses for these fields, as the "Card" template
// below does. A new member of Linker that should be copied has to be added to this chain;
// runtimeOnly is absent from it.
void RegisterLinker() {
    RegisterComponent<Linker>("Linker", [](auto& t) {
        t.Add("count", &Linker::count)
            .Add("ratio", &Linker::ratio)
            .Add("label", &Linker::label)
            .Add("tint", &Linker::tint)
            .Add("words", &Linker::words)
            .Add("target", &Linker::target)
            .Add("text", &Linker::text)
            .Add("targets", &Linker::targets);
    });
}

class InstantiateTest : public hosttest::SceneTest {
  protected:
    // The base constructor has already registered the built-in components and created the scene.
    // Linker has to be registered before a case copies one or parses a template that names it. The
    // fixture is built anew for each case, so this registration is repeated under the same name.
    InstantiateTest() { RegisterLinker(); }
};

TEST_F(InstantiateTest, CopiesTheTreeWithFieldsAndRemapsInnerReferences) {
    // Stands beside the copied tree, so a reference to it must still lead here after copying.
    ViewObject* outside = scene->CreateObject("Outside");
    Text* outsideText = outside->AddComponent<Text>();

    ViewObject* root = scene->CreateObject("Tile");
    root->SetLayer("UI");
    root->SetIsRect(true);
    root->SetAnchors({0, 1}, {1, 1});
    root->SetPivot({0, 1});
    root->SetSizeDelta({-20, 64});
    root->SetAnchoredPosition({10, -5});
    ViewObject* icon = scene->CreateObject("Icon", root);
    icon->SetLocalScale({2, 3, 1});
    icon->SetLocalEulerAngles({0, 0, 45});
    Text* label = scene->CreateObject("Label", root)->AddComponent<Text>();
    label->text = "Oak";
    label->fontSize = 31;
    label->color = Color(1, 0, 0, 0.5f);
    ViewObject* hidden = scene->CreateObject("Hidden", root);
    hidden->SetActive(false);
    auto* link = root->AddComponent<Linker>();
    link->count = 7;
    link->ratio = 0.25f;
    link->label = "tile";
    link->tint = Color(0.1f, 0.2f, 0.3f, 0.4f);
    link->words = {"a", "b"};
    link->target = icon;
    link->text = label;
    // One reference of each sort: to an object inside the subtree, to one outside it, and to the
    // root that is being copied.
    link->targets = {Ref<ViewObject>(icon), Ref<ViewObject>(outside), Ref<ViewObject>(root)};
    link->runtimeOnly = 99;
    auto* disabled = icon->AddComponent<Image>();
    disabled->SetEnabled(false);

    // Without a parent the copy becomes another root of the scene.
    ViewObject* copy = Instantiate(root, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Tile(Clone)");
    EXPECT_EQ(root->name(), "Tile");
    EXPECT_EQ(copy->layer(), "UI");
    EXPECT_EQ(copy->anchorMin(), (Vec2{0, 1}));
    EXPECT_EQ(copy->sizeDelta(), (Vec2{-20, 64}));
    EXPECT_EQ(copy->anchoredPosition(), (Vec2{10, -5}));
    EXPECT_EQ(copy->pivot(), (Vec2{0, 1}));
    ViewObject* copyIcon = copy->FindChild("Icon");
    ASSERT_NE(copyIcon, nullptr);
    EXPECT_NE(copyIcon, icon);
    EXPECT_EQ(copyIcon->localScale(), (Vec3{2, 3, 1}));
    EXPECT_NEAR(copyIcon->localEulerAngles().z, 45, 1e-3);
    // The inactive state belongs to the copied data, and FindChild finds inactive children too.
    EXPECT_FALSE(copy->FindChild("Hidden")->activeSelf());
    EXPECT_FALSE(copyIcon->GetComponent<Image>()->enabled());

    Text* copyLabel = copy->Find("Label")->GetComponent<Text>();
    ASSERT_NE(copyLabel, nullptr);
    EXPECT_EQ(copyLabel->text, "Oak");
    EXPECT_EQ(copyLabel->fontSize, 31);
    EXPECT_EQ(copyLabel->color, Color(1, 0, 0, 0.5f));

    auto* c = copy->GetComponent<Linker>();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, link);
    EXPECT_EQ(c->count, 7);
    EXPECT_EQ(c->ratio, 0.25f);
    EXPECT_EQ(c->label, "tile");
    EXPECT_EQ(c->tint, Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(c->words, (std::vector<std::string>{"a", "b"}));
    // The source holds 99, but the copy's component is a new one whose unregistered member keeps
    // its initial 0.
    EXPECT_EQ(c->runtimeOnly, 0);
    EXPECT_EQ(c->target.Get(), copyIcon) << "inner reference remapped";
    EXPECT_EQ(c->text.Get(), copyLabel) << "inner component reference remapped";
    ASSERT_EQ(c->targets.size(), 3u);
    EXPECT_EQ(c->targets[0].Get(), copyIcon);
    EXPECT_EQ(c->targets[1].Get(), outside) << "outer reference kept";
    EXPECT_EQ(c->targets[2].Get(), copy) << "the root maps to the copy's root";
    (void)outsideText;

    // Copying a copy under a parent.
    ViewObject* again = Instantiate(copy, outside);
    // The suffix is added to the name of the source, which already was "Tile(Clone)".
    EXPECT_EQ(again->name(), "Tile(Clone)(Clone)");
    EXPECT_EQ(again->parent(), outside);
    // The source's target was its own copied icon, so remapping must work afresh at every
    // generation and lead to the third icon.
    EXPECT_EQ(again->GetComponent<Linker>()->target.Get(), again->FindChild("Icon"));
    EXPECT_EQ(link->target.Get(), icon) << "the original is untouched";
}

TEST_F(InstantiateTest, EveryCopyOfATemplateIsIndependent) {
    std::string error;
    // References are written as paths from the object that holds the component: "Title" is a
    // child, "." the object itself and "Body/Inner" a grandchild. The same path "Title" gives the
    // object for target but its Text component for text, according to the field's type.
    auto tmpl = Template::Parse(R"({
        "name": "Card",
        "components": [{"type": "Linker", "target": "Title", "text": "Title",
                        "targets": ["Title", ".", "Body/Inner"]}],
        "children": [
            {"name": "Title", "components": [{"type": "Text", "text": "Hello"}]},
            {"name": "Body", "children": [{"name": "Inner"}]}
        ]})",
                                "card", &error);
    ASSERT_TRUE(tmpl) << error;
    ViewObject* a = Instantiate(tmpl, nullptr);
    ViewObject* b = Instantiate(tmpl, nullptr);
    EXPECT_EQ(a->name(), "Card(Clone)");
    auto* la = a->GetComponent<Linker>();
    auto* lb = b->GetComponent<Linker>();
    EXPECT_EQ(la->target.Get(), a->FindChild("Title"));
    EXPECT_EQ(lb->target.Get(), b->FindChild("Title"));
    EXPECT_EQ(la->text.Get(), a->Find("Title")->GetComponent<Text>());
    EXPECT_EQ(la->targets[1].Get(), a);
    EXPECT_EQ(la->targets[2].Get(), a->Find("Body/Inner"));
    // A change in one copy must reach neither the other copy nor the template's prototype, from
    // which later copies are made.
    la->text->text = "Changed";
    EXPECT_EQ(lb->text->text, "Hello");
    EXPECT_EQ(tmpl->root()->Find("Title")->GetComponent<Text>()->text, "Hello");
    // The prototype itself is not part of the scene.
    EXPECT_EQ(scene->roots().size(), 2u);
    EXPECT_EQ(tmpl->root()->scene(), nullptr);
}

TEST_F(InstantiateTest, DestroyedPartsAreNotCopied) {
    ViewObject* root = scene->CreateObject("Root");
    ViewObject* gone = scene->CreateObject("Gone", root);
    scene->CreateObject("Kept", root);
    // No frame runs between this call and the copy, so a destroyed object has to be skipped at
    // once and not just after some later clean-up.
    scene->Destroy(gone);
    ViewObject* copy = Instantiate(root, nullptr);
    EXPECT_EQ(copy->childCount(), 1u);
    EXPECT_EQ(copy->GetChild(0)->name(), "Kept");
}

}  // namespace
