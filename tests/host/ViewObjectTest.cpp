// View objects: identity, hierarchy and lookups, components, the 3D transform and the UI
// rectangle (y up, screen origin at the bottom-left).
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "host/Graphics.h"
#include "host/ViewObject.h"

using namespace host;
using hosttest::MakeCanvas;
using hosttest::MakeRect;

namespace {

// Builds small hierarchies in a fresh scene and compares what the objects report with hand-worked
// results. The earlier tests cover state that depends on the tree: activity, sibling order, paths
// and component searches. The later ones cover geometry, where a position is composed through the
// parents, and a rectangle comes from anchors, pivot, position and size within the parent's
// rectangle. Canvas scale enters last, turning local units into screen pixels.
class ViewObjectTest : public hosttest::SceneTest {};

// Turns pointers into names in the same order, so that an expected order can be written as strings
// and a failure prints something readable.
std::vector<std::string> Names(const std::vector<ViewObject*>& list) {
    std::vector<std::string> out;
    for (auto* o : list) out.push_back(o->name());
    return out;
}

// The type of the first argument picks the overload, which lets callers write the expected value
// as a bare braced list. The tolerance absorbs the float rounding that rotations bring in.
void ExpectNear(Vec2 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
// The labels tell which of the four values differs, since the reported line is in this helper and
// not in the calling test.
void ExpectRect(Rect a, Rect b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps) << "x";
    EXPECT_NEAR(a.y, b.y, eps) << "y";
    EXPECT_NEAR(a.width, b.width, eps) << "width";
    EXPECT_NEAR(a.height, b.height, eps) << "height";
}

TEST_F(ViewObjectTest, ActiveInHierarchyFollowsEveryAncestor) {
    ViewObject* a = scene->CreateObject("A");
    ViewObject* b = scene->CreateObject("B", a);
    ViewObject* c = scene->CreateObject("C", b);
    EXPECT_TRUE(c->activeInHierarchy());
    a->SetActive(false);
    EXPECT_TRUE(c->activeSelf());
    EXPECT_FALSE(b->activeInHierarchy());
    EXPECT_FALSE(c->activeInHierarchy());
    // C is now off by its own flag as well as through A. Turning A back on therefore restores B
    // but leaves C hidden until its own flag is set.
    c->SetActive(false);
    a->SetActive(true);
    EXPECT_TRUE(b->activeInHierarchy());
    EXPECT_FALSE(c->activeInHierarchy());
    c->SetActive(true);
    EXPECT_TRUE(c->activeInHierarchy());
    // Moving under an inactive parent hides, moving out shows again.
    ViewObject* hidden = scene->CreateObject("Hidden");
    hidden->SetActive(false);
    b->SetParent(hidden);
    EXPECT_FALSE(c->activeInHierarchy());
    b->SetParent(nullptr);
    EXPECT_TRUE(c->activeInHierarchy());
    EXPECT_EQ(b->parent(), nullptr);
    // B has become a root, and it goes to the end of the list, behind Hidden, which was created
    // before the move.
    EXPECT_EQ(Names(scene->roots()), (std::vector<std::string>{"A", "Hidden", "B"}));
}

TEST_F(ViewObjectTest, SiblingOrderCanBeReadAndChanged) {
    ViewObject* p = scene->CreateObject("P");
    for (const char* n : {"a", "b", "c", "d"}) scene->CreateObject(n, p);
    struct Case {
        const char* object;
        int index;  // -1: SetAsLastSibling, -2: SetAsFirstSibling
        std::vector<std::string> order;
    };
    // The cases share one parent, so each starts from the order the previous one left and they
    // can't be rearranged freely. Moving b to 3 takes it out of a b c d and puts it back at the
    // end: a c d b. An index of 99 is clamped to the last place and -5 to the first.
    const Case cases[] = {
        {"a", -1, {"b", "c", "d", "a"}}, {"a", -2, {"a", "b", "c", "d"}},
        {"b", 3, {"a", "c", "d", "b"}},  {"b", 0, {"b", "a", "c", "d"}},
        {"c", 99, {"b", "a", "d", "c"}}, {"d", -5, {"d", "b", "a", "c"}},
        {"a", 1, {"d", "a", "b", "c"}},
    };
    for (const Case& c : cases) {
        // Looked up by name, because the position of an object changes from case to case.
        ViewObject* o = p->FindChild(c.object);
        if (c.index == -1) {
            o->SetAsLastSibling();
        } else if (c.index == -2) {
            o->SetAsFirstSibling();
        } else {
            o->SetSiblingIndex(c.index);
        }
        EXPECT_EQ(Names(p->children()), c.order) << c.object << " to " << c.index;
        for (size_t i = 0; i < p->childCount(); ++i)
            EXPECT_EQ(p->GetChild(i)->GetSiblingIndex(), int(i));
    }
    // Four children have indices 0 to 3, so 4 is just past the end and yields null.
    EXPECT_EQ(p->GetChild(4), nullptr);
}

TEST_F(ViewObjectTest, LookupsByNamePathAndSceneOrder) {
    ViewObject* canvas = scene->CreateObject("Canvas");
    ViewObject* tile = scene->CreateObject("Tile", canvas);
    ViewObject* icon = scene->CreateObject("Icon", tile);
    ViewObject* text = scene->CreateObject("Text", icon);
    ViewObject* label = scene->CreateObject("Label", tile);
    ViewObject* other = scene->CreateObject("Other");
    // Icon stays active-off for the whole test, so the path lookups below prove that they ignore
    // activity, while the filtered list at the end has something to leave out.
    icon->SetActive(false);

    EXPECT_EQ(tile->FindChild("Icon"), icon);
    EXPECT_EQ(tile->FindChild("Text"), nullptr) << "FindChild looks at direct children only";
    EXPECT_EQ(tile->Find("Icon/Text"), text) << "inactive objects are found too";
    EXPECT_EQ(tile->Find(""), tile);
    EXPECT_EQ(tile->Find("Icon/Nope"), nullptr);
    EXPECT_EQ(tile->Find("Nope/Text"), nullptr);
    EXPECT_EQ(scene->Find("Canvas/Tile/Icon/Text"), text);
    EXPECT_EQ(scene->Find("Canvas/Tile/Label"), label);
    EXPECT_EQ(scene->Find("Other"), other);
    EXPECT_EQ(scene->Find("Tile"), nullptr) << "scene paths start at a root";
    EXPECT_EQ(text->Path(), "Canvas/Tile/Icon/Text");
    EXPECT_TRUE(text->IsChildOf(canvas));
    EXPECT_FALSE(canvas->IsChildOf(text));
    EXPECT_EQ(text->root(), canvas);

    // Depth first, a parent before its children: Text comes right after Icon and ahead of Icon's
    // sibling Label. With false, Text drops out too, although its own flag is on, because Icon
    // above it is off.
    EXPECT_EQ(Names(scene->AllObjects()),
              (std::vector<std::string>{"Canvas", "Tile", "Icon", "Text", "Label", "Other"}));
    EXPECT_EQ(Names(scene->AllObjects(false)),
              (std::vector<std::string>{"Canvas", "Tile", "Label", "Other"}));
}

TEST_F(ViewObjectTest, ComponentLookups) {
    ViewObject* root = scene->CreateObject("Root");
    ViewObject* a = scene->CreateObject("A", root);
    ViewObject* b = scene->CreateObject("B", root);
    ViewObject* bb = scene->CreateObject("BB", b);
    Image* ia = a->AddComponent<Image>();
    Text* tb = b->AddComponent<Text>();
    Image* ibb = bb->AddComponent<Image>();
    Image* ibb2 = bb->AddComponent<Image>();

    EXPECT_EQ(a->GetComponent<Image>(), ia);
    EXPECT_EQ(a->GetComponent<Graphic>(), ia) << "lookup by base type";
    EXPECT_EQ(a->GetComponent<Text>(), nullptr);
    EXPECT_EQ(bb->GetComponent<Image>(), ibb) << "the first of its type";
    // Asking a component searches the object it sits on, and can return the component itself.
    EXPECT_EQ(ibb->GetComponent<Image>(), ibb);
    EXPECT_EQ(root->GetComponentInChildren<Text>(), tb);
    EXPECT_EQ(root->GetComponentInChildren<Image>(), ia);
    EXPECT_EQ(root->GetComponentsInChildren<Image>(), (std::vector<Image*>{ia, ibb, ibb2}));
    // Three images and one text, since both types derive from Graphic.
    EXPECT_EQ(root->GetComponentsInChildren<Graphic>().size(), 4u);
    // BB holds no Text, so the search climbs to B.
    EXPECT_EQ(bb->GetComponentInParent<Text>(), tb);
    EXPECT_EQ(ia->viewObject(), a);
    EXPECT_EQ(ia->name(), "A");

    // This hides B and BB together, which leaves ia as the one image found by default. Passing
    // true brings the inactive ones back into the search, and the scene-wide lookups follow the
    // same rule.
    b->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Image>(), (std::vector<Image*>{ia}));
    EXPECT_EQ(root->GetComponentsInChildren<Image>(true).size(), 3u);
    EXPECT_EQ(root->GetComponentInChildren<Text>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Text>(true), tb);
    EXPECT_EQ(scene->FindObjectOfType<Text>(), nullptr);
    EXPECT_EQ(scene->FindObjectOfType<Text>(true), tb);
    EXPECT_EQ(scene->FindObjectsOfType<Image>().size(), 1u);
}

TEST_F(ViewObjectTest, TransformComposesPositionRotationAndScale) {
    ViewObject* parent = scene->CreateObject("Parent");
    ViewObject* child = scene->CreateObject("Child", parent);
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalEulerAngles({0, 0, 90});
    parent->SetLocalScale({2, 2, 2});
    child->SetLocalPosition({1, 0, 0});
    // Scaled by 2, turned 90 degrees about z: (1,0,0) lands at (0,2,0) from the parent.
    ExpectNear(child->position(), {10, 2, 0});
    ExpectNear(child->localPosition(), {1, 0, 0});
    ExpectNear(child->localScale(), {1, 1, 1});
    Vec3 e = child->rotation().EulerAngles();
    EXPECT_NEAR(e.z, 90, 1e-3);

    // The way back undoes the parent's steps in reverse: minus (10,0,0) gives (0,4,0), turned back
    // by 90 degrees gives (4,0,0), and halved gives (2,0,0).
    child->SetPosition({10, 4, 0});
    ExpectNear(child->localPosition(), {2, 0, 0});
    ExpectNear(child->position(), {10, 4, 0});

    // Keeping the world position while changing parents.
    ViewObject* other = scene->CreateObject("Other");
    other->SetLocalPosition({-5, -5, 0});
    // Other is neither turned nor scaled, so the new local position is a plain difference: 10 + 5
    // = 15 and 4 + 5 = 9.
    child->SetParent(other, true);
    ExpectNear(child->position(), {10, 4, 0});
    ExpectNear(child->localPosition(), {15, 9, 0});
    // With false the local numbers stay as they are and the world position changes instead.
    child->SetParent(parent, false);
    ExpectNear(child->localPosition(), {15, 9, 0});

    // A rotation can be written as more than one set of Euler angles, so the round trip is tried
    // with angles well short of 90 degrees, clear of the point where two axes line up.
    Quat q = Quat::Euler({30, 45, 60});
    Vec3 back = q.EulerAngles();
    ExpectNear(back, {30, 45, 60});
}

TEST_F(ViewObjectTest, RootCanvasTakesTheScreenDividedByItsScale) {
    scene->SetScreenSize({1200, 900});
    ViewObject* canvas = scene->CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->scaleFactor = 2;
    scene->UpdateLayout();
    // 1200 by 900 pixels divided by 2 is 600 by 450 units. The origin is the centred pivot, so the
    // rectangle starts at minus half its size.
    ExpectRect(canvas->rect(), {-300, -225, 600, 450});
    ExpectRect(canvas->WorldRect(), {0, 0, 1200, 900});

    // A stretched child fills the screen; a centred one of 100x50 sits in the middle, in
    // screen pixels twice its size.
    ViewObject* full = scene->CreateObject("Full", canvas);
    full->SetIsRect(true);
    full->SetAnchors({0, 0}, {1, 1});
    full->SetSizeDelta({0, 0});
    ExpectRect(full->WorldRect(), {0, 0, 1200, 900});
    ViewObject* mid = scene->CreateObject("Mid", canvas);
    mid->SetIsRect(true);
    mid->SetSizeDelta({100, 50});
    // The size doubles to 200 by 100 pixels around the screen centre (600, 450), which puts the
    // lower-left corner at (500, 400). Anchors and pivot were left at their defaults, which are
    // therefore central.
    ExpectRect(mid->WorldRect(), {500, 400, 200, 100});

    scene->SetScreenSize({600, 400});
    ExpectRect(full->WorldRect(), {0, 0, 600, 400});

    // Reference-resolution scaling matching the width.
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // Matching the width gives a scale of 600 / 300 = 2, so the height becomes 400 / 2 = 200 units
    // and the reference height of 100 plays no part. Matching the height would give a scale of 4.
    scaler->referenceResolution = {300, 100};
    scaler->matchWidthOrHeight = 0;
    scene->UpdateLayout();
    ExpectRect(canvas->rect(), {-150, -100, 300, 200});
}

TEST_F(ViewObjectTest, RectanglesFromAnchorsPivotPositionAndSize) {
    ViewObject* canvas = MakeCanvas(*scene, {1000, 800});
    ViewObject* panel = scene->CreateObject("Panel", canvas);
    panel->SetIsRect(true);
    // world is the rectangle in screen pixels, local the same rectangle measured from the pivot,
    // which is why its origin is minus pivot times size.
    struct Case {
        const char* what;
        Vec2 amin, amax, pivot, pos, size;
        Rect world;
        Rect local;
    };
    // The size is the anchor span times the parent's size, plus the size given. Stretched with
    // margins: 1000 - 40 = 960 wide, centred on 500, so x = 500 - 480 = 20. With both anchors in
    // one point the span is zero and the given size stands alone, as in top-right: x = 1000 - 10 -
    // 100 = 890.
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {400, 350, 200, 100},
         {-100, -50, 200, 100}},
        {"bottom-left corner",
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {200, 100},
         {10, 20, 200, 100},
         {0, 0, 200, 100}},
        {"top-right, pivot top-right",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -20},
         {100, 50},
         {890, 730, 100, 50},
         {-100, -50, 100, 50}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-40, -20},
         {20, 10, 960, 780},
         {-480, -390, 960, 780}},
        {"top bar",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {0, 120},
         {0, 680, 1000, 120},
         {-500, -120, 1000, 120}},
        {"offset stretch",
         {0, 0},
         {1, 1},
         {0, 0},
         {30, 0},
         {-60, 0},
         {30, 0, 940, 800},
         {0, 0, 940, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel->SetAnchors(c.amin, c.amax);
        panel->SetPivot(c.pivot);
        panel->SetAnchoredPosition(c.pos);
        panel->SetSizeDelta(c.size);
        ExpectRect(panel->WorldRect(), c.world);
        ExpectRect(panel->rect(), c.local);
        Vec3 corners[4];
        panel->GetWorldCorners(corners);
        // Corner 0 is the lower left and corner 2 the one diagonally opposite. Comparing them with
        // Min and Max works because the panel isn't turned.
        ExpectNear(corners[0].xy(), c.world.Min());
        ExpectNear(corners[2].xy(), c.world.Max());
    }
    // A child of the last rectangle, anchored at its top-left.
    ViewObject* child = MakeRect(*scene, panel, "Child", {5, 5, 10, 10});
    // The panel was left at (30, 0) with a height of 800, so its top-left corner is (30, 800). The
    // offset of (5, 5) from there gives (35, 805), above the panel's upper edge.
    child->SetAnchors({0, 1}, {0, 1});
    ExpectRect(child->WorldRect(), {35, 805, 10, 10});
    // The lower-left corner stays put while the size changes, so the child grows to the right and
    // upwards.
    child->SetSizeWithCurrentAnchors({40, 30});
    ExpectRect(child->WorldRect(), {35, 805, 40, 30});
}

TEST_F(ViewObjectTest, ScreenPointsToLocalPointsAndContainment) {
    ViewObject* canvas = MakeCanvas(*scene, {1000, 800});
    ViewObject* box = MakeRect(*scene, canvas, "Box", {100, 200, 300, 100});
    Vec2 local;
    // Local points are measured from the pivot, here the lower-left corner: 150 - 100 and 250 -
    // 200. ASSERT is used because local holds no result when the conversion fails.
    ASSERT_TRUE(box->ScreenPointToLocalPoint({150, 250}, &local));
    ExpectNear(local, {50, 50});
    struct Case {
        Vec2 p;
        bool inside;
    };
    // The lower-left corner counts as inside. The four outside points each miss one edge by a
    // single pixel: left, top, bottom, right.
    for (Case c : {Case{{100, 200}, true}, Case{{399, 299}, true}, Case{{99, 250}, false},
                   Case{{250, 301}, false}, Case{{250, 199}, false}, Case{{401, 250}, false}}) {
        EXPECT_EQ(box->ContainsScreenPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    }

    // Turned 90 degrees about its centre: a 300x100 box becomes 100x300 on screen.
    box->SetPivot({0.5f, 0.5f});
    // (250, 250) is the centre of the box as placed above, so moving the pivot there leaves it
    // where it was and the turn below happens in place.
    box->SetAnchoredPosition({250, 250});
    box->SetLocalEulerAngles({0, 0, 90});
    ExpectRect(box->WorldRect(), {200, 100, 100, 300});
    // This point is 130 above the centre, within the long half of 150. The same distance to the
    // right is past the short half of 50.
    EXPECT_TRUE(box->ContainsScreenPoint({250, 380}));
    EXPECT_FALSE(box->ContainsScreenPoint({380, 250}));
    ASSERT_TRUE(box->ScreenPointToLocalPoint({250, 350}, &local));
    // The point lies 100 above the centre on screen; turned back by 90 degrees, that is 100 along
    // the box's own x axis.
    ExpectNear(local, {100, 0});

    // Scaled parents scale the local space.
    box->SetLocalEulerAngles({0, 0, 0});
    box->SetLocalScale({2, 2, 1});
    ASSERT_TRUE(box->ScreenPointToLocalPoint({350, 250}, &local));
    ExpectNear(local, {50, 0});
    // 290 from the centre is inside the doubled half-width of 300, but would be outside the
    // unscaled 150.
    EXPECT_TRUE(box->ContainsScreenPoint({540, 250}));
}

}  // namespace
