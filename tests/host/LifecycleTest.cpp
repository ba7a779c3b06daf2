// The lifecycle: created/shown on instantiation in pre-order, nothing under an inactive parent,
// before-the-first-frame once before the first per-frame call, hidden hooks, deferred and
// idempotent destruction, Ref reading null, and exceptions kept inside their hook.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "host/Instantiate.h"
#include "host/Template.h"

using namespace host;
using hosttest::Calls;
using hosttest::Recorder;

namespace {

// Hooks append "Object.tag:Hook" strings to one shared list, and each test drains it with Take(),
// so an expectation sees just the calls made since the previous drain. A test that skips a drain
// gets earlier calls mixed into its next comparison.
class LifecycleTest : public hosttest::SceneTest {
  protected:
    // A detached tree: Root{a,b} / Child{c} / Grandchild{d}, and Sibling{e} under Root.
    std::unique_ptr<ViewObject> Tree() {
        // Tags a to e are handed out in pre-order: a node's own components first, then its
        // children in the order they are added. Moving an AddChild or Add call here changes the
        // expected lists of the tests that use the tree.
        auto root = std::make_unique<ViewObject>("Root");
        Add(*root, "a");
        Add(*root, "b");
        auto child = std::make_unique<ViewObject>("Child");
        Add(*child, "c");
        auto grand = std::make_unique<ViewObject>("Grandchild");
        Add(*grand, "d");
        child->AddChild(std::move(grand));
        root->AddChild(std::move(child));
        auto sibling = std::make_unique<ViewObject>("Sibling");
        Add(*sibling, "e");
        root->AddChild(std::move(sibling));
        return root;
    }
    // The returned pointer does not own the component. The object holds it, so the pointer is good
    // only as long as the component has not been destroyed.
    static Recorder* Add(ViewObject& o, const char* tag) { return o.AddComponent<Recorder>(tag); }
    // Copies the list before clearing it, so the caller keeps the old calls while new ones start
    // from empty.
    static std::vector<std::string> Take() {
        auto out = Calls();
        Calls().clear();
        return out;
    }
};

TEST_F(LifecycleTest, InstantiateRunsCreatedThenShownInPreOrder) {
    auto tree = Tree();
    EXPECT_TRUE(Calls().empty()) << "a detached tree runs no hooks";
    // Instantiate works on a copy: the unique_ptr still owns the original tree afterwards. A null
    // parent makes the copy a root of the scene, and only the copied root gets the "(Clone)"
    // suffix; Child, Grandchild and Sibling keep their names.
    ViewObject* root = Instantiate(tree.get(), nullptr);
    // Awake and OnEnable come as a pair for each component before the next one is touched, rather
    // than all Awakes first. Start is absent because it waits for a frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Root(Clone).a:Awake", "Root(Clone).a:OnEnable",
                                                "Root(Clone).b:Awake", "Root(Clone).b:OnEnable",
                                                "Child.c:Awake", "Child.c:OnEnable",
                                                "Grandchild.d:Awake", "Grandchild.d:OnEnable",
                                                "Sibling.e:Awake", "Sibling.e:OnEnable"}));
    Frames(1);
    auto calls = Take();
    const std::vector<std::string> starts = {"Root(Clone).a:Start", "Root(Clone).b:Start",
                                             "Child.c:Start", "Grandchild.d:Start",
                                             "Sibling.e:Start"};
    // Five components give five Starts and five Updates, so ten entries at least. This has to be
    // an ASSERT: the range of five and calls[5] below would read past the end of a shorter list.
    ASSERT_GE(calls.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5), starts)
        << "every Start before the first Update";
    EXPECT_EQ(calls[5], "Root(Clone).a:Update");
    Frames(1);
    for (auto& c : Take()) EXPECT_EQ(c.find(":Start"), std::string::npos) << "Start runs once";
    // GetComponent returns the first Recorder, which is a. Its count is one Update for each of the
    // two frames.
    EXPECT_EQ(root->GetComponent<Recorder>()->updates, 2);
}

TEST_F(LifecycleTest, NothingRunsUnderAnInactiveParentUntilItIsShown) {
    ViewObject* holder = scene->CreateObject("Holder");
    // The holder must be hidden before Instantiate, otherwise the copy would go live at once and
    // run its hooks there.
    holder->SetActive(false);
    auto tree = Tree();
    // Child gets its own inactive flag inside the detached tree and the copy inherits it, so c and
    // d are held back at two levels: by the holder and by Child.
    tree->FindChild("Child")->SetActive(false);
    ViewObject* root = Instantiate(tree.get(), holder);
    Frames(2);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(root->GetComponent<Recorder>()->updates, 0);

    // Showing the holder runs the pending Awake and OnEnable calls inside SetActive itself; no
    // frame passes before the check.
    holder->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Root(Clone).a:Awake", "Root(Clone).a:OnEnable",
                                                "Root(Clone).b:Awake", "Root(Clone).b:OnEnable",
                                                "Sibling.e:Awake", "Sibling.e:OnEnable"}))
        << "the inactive Child and its subtree wait";
    // Grandchild was never switched off itself. It was waiting on Child alone, so showing Child
    // brings d to life in the same call.
    root->FindChild("Child")->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Child.c:Awake", "Child.c:OnEnable",
                                                "Grandchild.d:Awake", "Grandchild.d:OnEnable"}));
}

TEST_F(LifecycleTest, HidingAndShowingRunHiddenAndShownForWhatWasActive) {
    // The temporary tree lives until the end of this statement, long enough to be copied. The
    // instance does not depend on it afterwards.
    ViewObject* root = Instantiate(Tree().get(), nullptr);
    Frames(1);
    Take();
    root->Find("Child/Grandchild")->SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Grandchild.d:OnDisable"}));
    // GetComponent<Recorder>() would return a, so b is fetched by its index. The list holds base
    // pointers, hence the cast.
    auto* b = static_cast<Recorder*>(root->components()[1].get());
    b->SetEnabled(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Root(Clone).b:OnDisable"}));
    // Two components are missing from the expected calls: b was disabled and d was hidden with
    // Grandchild above, and both had their OnDisable then.
    root->SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Root(Clone).a:OnDisable", "Child.c:OnDisable",
                                                "Sibling.e:OnDisable"}))
        << "only components that were active get hidden";
    root->SetActive(false);
    EXPECT_TRUE(Take().empty()) << "hiding twice does nothing";
    // Showing the root leaves the flags below it alone, so b stays disabled and Grandchild stays
    // inactive. Only a, c and e return, with OnEnable and no second Awake.
    root->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Root(Clone).a:OnEnable", "Child.c:OnEnable",
                                                "Sibling.e:OnEnable"}))
        << "shown again, not created again";
    Frames(1);
    auto calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Root(Clone).b:Update"), 0);
    b->SetEnabled(true);
    Frames(1);
    calls = Take();
    // OnEnable ran inside SetEnabled, before the frame began, so it comes ahead of all the Updates
    // of that frame.
    EXPECT_EQ(calls.front(), "Root(Clone).b:OnEnable");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Root(Clone).b:Update"), 1);
}

TEST_F(LifecycleTest, StartRunsBeforeTheFirstUpdateAlsoForComponentsCreatedDuringAFrame) {
    // Deriving from Recorder keeps the hook calls in the shared list under tag p. Update calls the
    // base first, so "Spawner.p:Update" is recorded before the hooks of the object it creates.
    struct Spawner : Recorder {
        Spawner() : Recorder("p") {}
        int frames = 0;
        ViewObject* spawned = nullptr;
        void Update() override {
            Recorder::Update();
            // The counter is raised before the comparison, so the branch is taken in the first
            // Update alone and one object is spawned.
            if (++frames == 1) {
                spawned = viewObject()->scene()->CreateObject("Spawned");
                spawned->AddComponent<Recorder>("s");
            }
        }
    };
    ViewObject* o = scene->CreateObject("Spawner");
    o->AddComponent<Spawner>();
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Spawner.p:Awake", "Spawner.p:OnEnable",
                                                "Spawner.p:Start", "Spawner.p:Update",
                                                "Spawned.s:Awake", "Spawned.s:OnEnable"}))
        << "created during a frame: no Start or Update in that frame";
    // Starts pending from the previous frame run ahead of all Updates, so the new component's
    // Start comes even before the older Spawner's Update. After that, Updates follow the order of
    // creation.
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Spawned.s:Start", "Spawner.p:Update",
                                                "Spawned.s:Update"}));
}

TEST_F(LifecycleTest, ComponentAddedToALiveObjectIsCreatedAndShownAtOnce) {
    ViewObject* live = scene->CreateObject("Live");
    Add(*live, "x");
    EXPECT_EQ(Take(), (std::vector<std::string>{"Live.x:Awake", "Live.x:OnEnable"}));
    ViewObject* off = scene->CreateObject("Off");
    // The object is hidden before the component is added, so y never gets Awake.
    off->SetActive(false);
    Ref<Recorder> y(Add(*off, "y"));
    EXPECT_TRUE(Take().empty());
    scene->Destroy(off);
    Frames(1);
    // Live.x still runs its own hooks in this frame, so the list is not empty. rfind with position
    // 0 matches only at the start of the string, which makes it a test for the "Off." prefix.
    for (auto& c : Take())
        EXPECT_EQ(c.rfind("Off.", 0), std::string::npos)
            << "never created: no destroyed hook either";
    EXPECT_FALSE(y) << "...but gone all the same";
}

TEST_F(LifecycleTest, DestructionIsDeferredIdempotentAndTakesTheChildren) {
    ViewObject* root = Instantiate(Tree().get(), nullptr);
    Frames(1);
    Take();
    // Raw pointers would dangle once the frame ends. These Refs cover the root, an object deep in
    // the tree and a component, and are read again after the destruction.
    Ref<ViewObject> rootRef(root);
    Ref<ViewObject> grand(root->Find("Child/Grandchild"));
    Ref<Recorder> d(grand->GetComponent<Recorder>());
    // Hiding Sibling beforehand uses up e's OnDisable. It therefore appears below with OnDestroy
    // alone, while a to d get both hooks.
    root->Find("Sibling")->SetActive(false);
    Take();

    // Three requests overlap: the root twice, and Grandchild both by itself and as part of the
    // root's tree. Each object must still be destroyed once.
    scene->Destroy(root);
    scene->Destroy(root);
    Destroy(grand.Get());
    EXPECT_TRUE(Take().empty()) << "nothing happens before the end of the frame";
    EXPECT_TRUE(rootRef);
    // The raw root pointer may still be read here because no frame has ended. IsDestroying is what
    // tells a marked object from an untouched one, since the Ref and the path lookup still find
    // it.
    EXPECT_TRUE(root->IsDestroying());
    EXPECT_EQ(scene->Find("Root(Clone)/Child/Grandchild"), grand.Get());

    Frames(1);
    auto calls = Take();
    // This frame's Updates, then hidden hooks for what was active, then destroyed hooks.
    std::vector<std::string> tail(calls.end() - 9, calls.end());
    // Nine entries: four OnDisable for a, b, c and d, then five OnDestroy that include e. The
    // whole tree is hidden before the first component is destroyed.
    EXPECT_EQ(tail,
              (std::vector<std::string>{
                  "Root(Clone).a:OnDisable", "Root(Clone).b:OnDisable", "Child.c:OnDisable",
                  "Grandchild.d:OnDisable", "Root(Clone).a:OnDestroy", "Root(Clone).b:OnDestroy",
                  "Child.c:OnDestroy", "Grandchild.d:OnDestroy", "Sibling.e:OnDestroy"}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Grandchild.d:OnDestroy"), 1);
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(grand);
    EXPECT_FALSE(d);
    EXPECT_EQ(rootRef.Get(), nullptr);
    EXPECT_TRUE(scene->roots().empty());
    // Both Refs read null by now, so these calls pass null pointers, one as an object and one as a
    // component. Neither may run a hook.
    scene->Destroy(rootRef.Get());
    Destroy(d.Get());
    Frames(1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    ViewObject* o = scene->CreateObject("O");
    Recorder* a = Add(*o, "a");
    Recorder* b = Add(*o, "b");
    Frames(1);
    Take();
    Destroy(a);
    // The lookup returns the first Recorder on the object. That is a while it waits for the end of
    // the frame, and b once a has been removed.
    EXPECT_EQ(o->GetComponent<Recorder>(), a) << "still there until the end of the frame";
    Frames(1);
    auto calls = Take();
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"O.a:OnDisable", "O.a:OnDestroy"}));
    EXPECT_EQ(o->GetComponent<Recorder>(), b);
    EXPECT_EQ(o->components().size(), 1u);
    EXPECT_TRUE(o->IsAlive());
}

TEST_F(LifecycleTest, DestroyingEveryTileTwiceIsSafe) {
    // Two owners both destroy the same tiles, one through a stale list.
    ViewObject* list = scene->CreateObject("List");
    // Refs let the list outlive its tiles: an entry whose tile is gone yields null from Get()
    // instead of a dangling pointer.
    std::vector<Ref<ViewObject>> tiles;
    for (int i = 0; i < 5; ++i) tiles.emplace_back(scene->CreateObject("Tile", list));
    Frames(1);
    scene->Destroy(list);
    // Each tile is already due to go with its parent, so this is a second request for the same
    // object within one frame.
    for (auto& t : tiles) Destroy(t.Get());
    Frames(1);
    for (auto& t : tiles) {
        EXPECT_FALSE(t);
        Destroy(t.Get());
    }
    Frames(1);
    EXPECT_TRUE(scene->AllObjects().empty());
}

TEST_F(LifecycleTest, ExceptionsStayInsideTheirHookAndAreLogged) {
    hosttest::LogCapture log;
    std::vector<ViewObject*> objects;
    for (const char* hook : {"Awake", "OnEnable", "Start", "Update", "OnDisable", "OnDestroy"}) {
        ViewObject* o = scene->CreateObject(std::string("T") + hook);
        // On an active object AddComponent runs Awake and OnEnable at once, before throwIn could
        // be set. Hiding the object first puts those hooks off until both components are in place.
        o->SetActive(false);
        auto* bad = o->AddComponent<Recorder>("bad");
        bad->throwIn = hook;
        // Added after bad, so good comes second in each hook and would miss its call if the
        // exception got out of bad's.
        o->AddComponent<Recorder>("good");
        objects.push_back(o);
    }
    for (auto* o : objects) o->SetActive(true);
    Frames(2);
    // The objects are hidden before they are destroyed, so the last frame adds no Update and the
    // count stays at the two from Frames(2).
    for (auto* o : objects) o->SetActive(false);
    for (auto* o : objects) scene->Destroy(o);
    Frames(1);
    auto calls = Take();
    for (const char* hook : {"Awake", "OnEnable", "Start", "Update", "OnDisable", "OnDestroy"}) {
        const std::string object = std::string("T") + hook;
        // For the Start object the expected text is "Recorder on TStart during Start: boom in
        // Start", so the log names the component type, the object and the hook.
        EXPECT_TRUE(log.Contains(std::string("Recorder on ") + object + " during " + hook +
                                 ": boom in " + hook))
            << hook;
        // The other component on the object still got every hook.
        for (const char* h : {"Awake", "OnEnable", "Start", "Update", "OnDisable", "OnDestroy"}) {
            EXPECT_EQ(std::count(calls.begin(), calls.end(), object + ".good:" + h),
                      std::string(h) == "Update" ? 2 : 1)
                << object << " " << h;
        }
        // An Update that throws runs again next frame.
        if (std::string(hook) == "Update") {
            EXPECT_EQ(std::count(calls.begin(), calls.end(), object + ".bad:Update"), 2);
        }
    }
}

TEST_F(LifecycleTest, RefReadsNullAfterDestructionAndConvertsToBase) {
    ViewObject* o = scene->CreateObject("O");
    Recorder* r = o->AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    // The conversion to the base type and the copy below both follow the same component, so all
    // three must turn null together.
    Ref<Component> base = ref;
    Ref<Recorder> copy = ref;
    EXPECT_TRUE(base);
    EXPECT_EQ(base.Get(), r);
    EXPECT_TRUE(ref == r);
    EXPECT_EQ(ref->tag, "R");
    Ref<Recorder> none;
    EXPECT_FALSE(none);
    EXPECT_TRUE(none == nullptr);
    // DestroyImmediate does not wait for the end of a frame. From here o and r dangle, and only
    // the Refs may be read.
    scene->DestroyImmediate(o);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(base);
    EXPECT_FALSE(copy);
    EXPECT_TRUE(ref == nullptr);
}

}  // namespace
