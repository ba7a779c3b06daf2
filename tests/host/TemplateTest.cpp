// Templates and resources: the JSON format, the field kinds, nested templates with overrides,
// resources under search folders, and load errors that name the file and the place in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "HostTestSupport.h"
#include "host/Dropdown.h"
#include "host/Graphics.h"
#include "host/Instantiate.h"
#include "host/Selectable.h"
#include "host/Template.h"
#include "platform/ImageDecoder.h"

using namespace host;

namespace {

// An enum of the test's own, so that the lookup of values by name is checked apart from the
// built-in enums.
enum class Flavour { Plain, Spicy };

// The smallest component with a template reference. Templates in the test resources use it by
// name, so its registered name and field names must match those files.
struct Spawner : Component {
    TemplatePtr tile;
    int count = 0;
};

// Holds one field for each kind of value a template can set, plus lists of several kinds. The four
// colours take the four notations a colour may have: six or eight hex digits, and three or four
// numbers.
struct Kinds : Component {
    bool flag = false;
    int whole = 0;
    float real = 0;
    double precise = 0;
    std::string words;
    Color c1, c2, c3, c4;
    Vec2 v2;
    Vec3 v3;
    Rect box;
    Flavour flavour = Flavour::Plain;
    std::vector<int> numbers;
    std::vector<Color> palette;
    std::vector<PicturePtr> pictures;
    std::vector<TemplatePtr> templates;
    Ref<ViewObject> none{nullptr};
    Ref<ViewObject> self;
    std::vector<Ref<Text>> texts;
};

}  // namespace

// The specialization must sit outside the unnamed namespace, which is closed for it and reopened
// after. It also has to come before RegisterTestTypes, where the flavour field is registered and
// the table is needed.
template <>
struct host::EnumNames<Flavour> {
    // Maps the strings accepted in JSON to enum values; a string missing from such a table is
    // reported as an unknown value.
    static constexpr std::pair<const char*, Flavour> values[] = {{"Plain", Flavour::Plain},
                                                                 {"Spicy", Flavour::Spicy}};
};

namespace {

// Runs once for each test, as the fixture constructor calls it. That works because registering a
// type again changes nothing, which ModulesRegisterTheirTypesOnce checks.
void RegisterTestTypes() {
    RegisterComponent<Spawner>(
        "Spawner", [](auto& t) { t.Add("tile", &Spawner::tile).Add("count", &Spawner::count); });
    // The strings are the keys a component entry uses in JSON. A member left out here could not be
    // set from a template and would be reported as an unknown field.
    RegisterComponent<Kinds>("Kinds", [](auto& t) {
        t.Add("flag", &Kinds::flag)
            .Add("whole", &Kinds::whole)
            .Add("real", &Kinds::real)
            .Add("precise", &Kinds::precise)
            .Add("words", &Kinds::words)
            .Add("c1", &Kinds::c1)
            .Add("c2", &Kinds::c2)
            .Add("c3", &Kinds::c3)
            .Add("c4", &Kinds::c4)
            .Add("v2", &Kinds::v2)
            .Add("v3", &Kinds::v3)
            .Add("box", &Kinds::box)
            .Add("flavour", &Kinds::flavour)
            .Add("numbers", &Kinds::numbers)
            .Add("palette", &Kinds::palette)
            .Add("pictures", &Kinds::pictures)
            .Add("templates", &Kinds::templates)
            .Add("none", &Kinds::none)
            .Add("self", &Kinds::self)
            .Add("texts", &Kinds::texts);
    });
}

// Adapts the platform decoder to the form Resources expects: a null picture on failure, with the
// reason stored in error if the caller passed one.
PicturePtr DecodeWithPlatform(const std::string& bytes, const std::string& source,
                              std::string* error) {
    // The span views the string's bytes in place, without a copy. Reading char data through an
    // unsigned byte pointer is allowed by the aliasing rules.
    auto decoded = platform::ImageDecoder::Decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!decoded) {
        if (error) *error = decoded.error;
        return nullptr;
    }
    // The pixels are moved out of the decoded image. Width and height are separate members, so the
    // order in which the arguments are evaluated does not matter.
    return std::make_shared<Picture>(decoded.image->width, decoded.image->height,
                                     std::move(decoded.image->rgba), source);
}

class TemplateTest : public hosttest::SceneTest {
  protected:
    // Search folders and the decoder are static state of Resources, so each test sets them again.
    // The types must be registered before any template is parsed, or "Spawner" and "Kinds" would
    // be unknown component types.
    TemplateTest() {
        RegisterTestTypes();
        Resources::SetSearchPaths({HOST_TEST_RESOURCES});
        Resources::SetPictureDecoder(DecodeWithPlatform);
        platform::Log::SetStderr(false);
    }
    // The cache is static too. Clearing it keeps templates and pictures loaded by one test from
    // being handed to the next.
    ~TemplateTest() override { Resources::ClearCache(); }
};

TEST_F(TemplateTest, NodesRectanglesAndNestedTemplatesWithOverrides) {
    std::string error;
    TemplatePtr window = Resources::LoadTemplate("ui/Window", &error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->path(), "ui/Window");
    ViewObject* w = window->root();
    EXPECT_EQ(w->name(), "Window");
    EXPECT_EQ(w->layer(), "UI");
    EXPECT_TRUE(w->isRect());
    EXPECT_EQ(w->anchorMax(), (Vec2{1, 1}));
    EXPECT_EQ(w->sizeDelta(), (Vec2{-40, -40}));
    Image* bg = w->GetComponent<Image>();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->color, Color(1, 1, 1, 0.5f));
    ASSERT_TRUE(bg->picture);
    EXPECT_EQ(bg->picture->width(), 3);
    EXPECT_EQ(bg->picture->height(), 2);
    // Four bytes per pixel: 4 * 1 skips the first pixel and + 1 picks the green byte of the
    // second, so this reads index 5.
    EXPECT_EQ(bg->picture->rgba()[4 * 1 + 1], 255) << "second pixel is green";
    // Compares pointers, not pixels: both loads must give the same shared Picture.
    EXPECT_EQ(bg->picture, Resources::LoadPicture("pictures/dot")) << "pictures are shared";

    ViewObject* save = w->FindChild("Save");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->sizeDelta(), (Vec2{200, 60})) << "kept from the nested template";
    EXPECT_EQ(save->anchoredPosition(), (Vec2{0, -100})) << "overridden";
    // The node names a component type that its nested template already has, so its values go into
    // the existing Image. A count of three would mean a second Image had been added.
    ASSERT_EQ(save->components().size(), 2u) << "the Image is configured, not added again";
    Image* saveImage = save->GetComponent<Image>();
    EXPECT_NEAR(saveImage->color.g, 1, 1e-6);
    // A byte of 128 becomes 128/255, about 0.502, so it is compared with a tolerance.
    EXPECT_NEAR(saveImage->color.a, 128 / 255.0f, 1e-6);
    Button* saveButton = save->GetComponent<Button>();
    EXPECT_EQ(saveButton->targetGraphic.Get(), saveImage)
        << "a reference inside the nested template points into this copy of it";
    // The nested template's own Label comes first, then the Badge that this node adds.
    ASSERT_EQ(save->childCount(), 2u);
    EXPECT_EQ(save->GetChild(0)->name(), "Label");
    EXPECT_EQ(save->GetChild(1)->name(), "Badge");
    EXPECT_EQ(save->Find("Label")->GetComponent<Text>()->alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(save->Find("Label")->anchorMax(), (Vec2{1, 1}));

    ViewObject* cancel = w->FindChild("Cancel");
    EXPECT_FALSE(cancel->activeSelf());
    EXPECT_EQ(cancel->Find("Label")->GetComponent<Text>()->text, "OK");

    auto* spawner = w->Find("List")->GetComponent<Spawner>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->count, 3);
    // Pointer equality again: the field and a later load share one Template object.
    EXPECT_EQ(spawner->tile, Resources::LoadTemplate("ui/Button"))
        << "template references are cached";

    // Live copies: the nested button's reference follows the copy.
    ViewObject* live = Instantiate(window, nullptr);
    EXPECT_EQ(live->name(), "Window(Clone)");
    // Compares with the Image found in the live tree. A reference left pointing at the template's
    // Image would fail here although the template itself is correct.
    EXPECT_EQ(live->Find("Save")->GetComponent<Button>()->targetGraphic.Get(),
              live->Find("Save")->GetComponent<Image>());
}

TEST_F(TemplateTest, FieldKindsAndTheirJsonForms) {
    std::string error;
    auto t = Template::Parse(R"({
      "name": "K",
      "children": [{"name": "T1", "components": [{"type": "Text"}]},
                   {"name": "T2", "components": [{"type": "Text"}]}],
      "components": [{"type": "Kinds",
        "flag": true, "whole": -3, "real": 2.5, "precise": 0.125, "words": "héllo",
        "c1": "#FF8000", "c2": "#FF800040", "c3": [0.5, 0.25, 1], "c4": [0, 0, 0, 0.5],
        "v2": [1, 2], "v3": [1, 2, 3], "box": [0, 0.5, 1, 0.25], "flavour": "Spicy",
        "numbers": [1, 2, 3], "palette": ["#000000", [1, 1, 1]],
        "pictures": ["pictures/dot", null], "templates": ["ui/Button"],
        "none": null, "self": ".", "texts": ["T2", "T1"]}]})",
                             "inline", &error);
    // On failure error holds the file name, the place and the reason, so it is printed with the
    // assertion. The checks below need the parsed tree.
    ASSERT_TRUE(t) << error;
    auto* k = t->root()->GetComponent<Kinds>();
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->flag);
    EXPECT_EQ(k->whole, -3);
    // 2.5, and 0.125 below, have exact binary forms, so plain equality is enough.
    EXPECT_EQ(k->real, 2.5f);
    EXPECT_EQ(k->precise, 0.125);
    EXPECT_EQ(k->words, "héllo");
    // FF is 255 and gives 1, 80 is 128 and gives 128/255, 00 gives 0. Six digits leave alpha at 1;
    // the eight-digit form below adds 40, which is 64, for an alpha of 64/255.
    EXPECT_EQ(k->c1, Color(1, 128 / 255.0f, 0, 1));
    EXPECT_EQ(k->c2, Color(1, 128 / 255.0f, 0, 64 / 255.0f));
    // A list of three numbers leaves alpha at 1, and a fourth number sets it, as for c4.
    EXPECT_EQ(k->c3, Color(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(k->c4, Color(0, 0, 0, 0.5f));
    EXPECT_EQ(k->v2, (Vec2{1, 2}));
    EXPECT_EQ(k->v3, (Vec3{1, 2, 3}));
    EXPECT_EQ(k->box, (Rect{0, 0.5f, 1, 0.25f}));
    EXPECT_EQ(k->flavour, Flavour::Spicy);
    EXPECT_EQ(k->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(k->palette.size(), 2u);
    EXPECT_EQ(k->palette[1], Color::White());
    ASSERT_EQ(k->pictures.size(), 2u);
    EXPECT_TRUE(k->pictures[0]);
    // The null keeps its place in the list as an empty picture, so the list still has two entries.
    EXPECT_FALSE(k->pictures[1]);
    ASSERT_EQ(k->templates.size(), 1u);
    EXPECT_EQ(k->templates[0]->root()->name(), "Button");
    EXPECT_FALSE(k->none);
    // The path "." means the node that carries the component, which here is the root.
    EXPECT_EQ(k->self.Get(), t->root());
    ASSERT_EQ(k->texts.size(), 2u);
    // The references keep the order of the JSON list, T2 then T1, and not the order of the
    // children. Each path names an object, and the type of the field selects the Text component on
    // it.
    EXPECT_EQ(k->texts[0]->viewObject()->name(), "T2");
    EXPECT_EQ(k->texts[1]->viewObject()->name(), "T1");
}

TEST_F(TemplateTest, BadInputNamesTheFileAndThePlace) {
    struct Case {
        const char* what;
        const char* json;
        const char* message;  // expected in full after "inline: "
    };
    // A place is written as the member names and zero-based indices leading to it:
    // "/children/1/components/1/text" is the text of the second child's second component. A bad
    // list element adds its own index, as in "palette/1". Unknown members count as errors too, so
    // a misspelt key is not silently skipped.
    const Case cases[] = {
        {"not an object", "[1]", "/: expected an object"},
        {"unknown member", R"({"nam": "x"})", "/nam: unknown member"},
        {"unknown type", R"({"components": [{"type": "Nope"}]})",
         "/components/0/type: unknown component type \"Nope\""},
        {"missing type", R"({"components": [{}]})", "/components/0: a component needs a \"type\""},
        {"unknown field", R"({"components": [{"type": "Text", "txt": "a"}]})",
         "/components/0/txt: unknown field of Text"},
        {"wrong type deep",
         R"({"children": [{}, {"components": [{"type": "Image"}, {"type": "Text", "text": 5}]}]})",
         "/children/1/components/1/text: expected a string, found a number"},
        {"fraction for a whole number", R"({"components": [{"type": "Text", "fontSize": 1.5}]})",
         "/components/0/fontSize: expected a whole number"},
        {"bool as string", R"({"active": "yes"})", "/active: expected true or false"},
        {"bad colour", R"({"components": [{"type": "Image", "color": "#12345"}]})",
         "/components/0/color: malformed colour \"#12345\""},
        {"bad colour digits", R"({"components": [{"type": "Image", "color": "#GG0000"}]})",
         "/components/0/color: malformed colour \"#GG0000\""},
        {"bad enum", R"({"components": [{"type": "Text", "alignment": "Middle"}]})",
         "/components/0/alignment: unknown value \"Middle\""},
        {"short vector", R"({"rect": {"size": [1]}})",
         "/rect/size: expected a list of 2 numbers, found a list"},
        {"unknown rect member", R"({"rect": {"width": [1, 2]}})",
         "/rect/width: unknown rectangle member"},
        {"path does not resolve",
         R"({"children": [{"name": "A"}], "components": [{"type": "Button", "targetGraphic": "A/B"}]})",
         "/components/0/targetGraphic: path \"A/B\" does not resolve"},
        {"reference without the component",
         R"({"children": [{"name": "A"}], "components": [{"type": "Button", "targetGraphic": "A"}]})",
         "/components/0/targetGraphic: \"A\" has no component of the referenced type"},
        {"bad list element", R"({"components": [{"type": "Kinds", "palette": ["#000000", 7]}]})",
         "/components/0/palette/1: expected a colour (\"#RRGGBB\", \"#RRGGBBAA\" or a list), "
         "found a number"},
        {"list element path does not resolve",
         R"({"children": [{"name": "T", "components": [{"type": "Text"}]}],
             "components": [{"type": "Kinds", "texts": ["T", "U"]}]})",
         "/components/0/texts/1: path \"U\" does not resolve"},
        {"missing template node", R"({"children": [{"template": "ui/Nope"}]})",
         "/children/0/template: ui/Nope: no such template"},
        {"missing template field", R"({"components": [{"type": "Spawner", "tile": "ui/Nope"}]})",
         "/components/0/tile: ui/Nope: no such template"},
        {"missing picture", R"({"components": [{"type": "Image", "picture": "pictures/none"}]})",
         "/components/0/picture: picture \"pictures/none\" not found"},
        {"picture that is not one",
         R"({"components": [{"type": "Image", "picture": "text/hello"}]})",
         "/components/0/picture: picture \"text/hello\" not found"},
        {"escaping resource path",
         R"({"components": [{"type": "Spawner", "tile": "../resources/ui/Button"}]})",
         "/components/0/tile: ../resources/ui/Button: no such template"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so a case that sets no message cannot pass on the one left by
        // the case before.
        std::string error;
        EXPECT_FALSE(Template::Parse(c.json, "inline", &error));
        // Compares the entire message, so a change in wording or in the place fails too. The
        // "inline" prefix is the source name given to Parse.
        EXPECT_EQ(error, std::string("inline: ") + c.message);
    }
}

TEST_F(TemplateTest, MalformedJsonGivesLineAndColumn) {
    std::string error;
    // The third line is two spaces, "active" in quotes up to column 10, a colon, a space and tru
    // in columns 13 to 15. Column 16 is therefore the first position after the cut-off word,
    // counting from 1.
    EXPECT_FALSE(Template::Parse("{\n  \"name\": \"a\",\n  \"active\": tru\n}", "inline", &error));
    // rfind with position 0 tests only the start of the message; what follows it is left open.
    EXPECT_EQ(error.rfind("inline: line 3, column 16: malformed JSON", 0), 0u) << error;

    hosttest::LogCapture log;
    EXPECT_FALSE(Resources::LoadTemplate("bad/Malformed", &error));
    EXPECT_EQ(error.rfind("bad/Malformed: line 4, column 18: malformed JSON", 0), 0u) << error;
    // A failed LoadTemplate also writes its message to the log. The capture sees it although the
    // fixture has turned off output to stderr.
    EXPECT_TRUE(log.Contains("template load failed: bad/Malformed: line 4, column 18"));
}

TEST_F(TemplateTest, ErrorsInsideNestedTemplatesNameBothFiles) {
    std::string error;
    EXPECT_FALSE(Resources::LoadTemplate("bad/NestedBad", &error));
    // The message reads from the outside in: the file that was asked for, the place in it that
    // names the nested template, then the nested file and the place of the real error.
    EXPECT_EQ(error,
              "bad/NestedBad: /children/0/template: bad/UnknownType: /children/0/components/0/"
              "type: unknown component type \"NoSuchWidget\"");
}

TEST_F(TemplateTest, ATemplateThatIncludesItselfIsAnError) {
    struct Case {
        const char* path;
        const char* message;
    };
    // The second loop goes out through a child's "template" and comes back through a component's
    // template field, so both kinds of reference have to take part in the check.
    const Case cases[] = {
        {"ui/SelfLoop", "ui/SelfLoop: /children/0/template: ui/SelfLoop: template includes itself"},
        {"ui/LoopA",
         "ui/LoopA: /children/0/template: ui/LoopB: /components/0/tile: ui/LoopA: template "
         "includes itself"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Resources::LoadTemplate(c.path, &error));
        EXPECT_EQ(error, c.message);
    }
    // Nothing half-loaded was cached.
    std::string error;
    // Enters the same loop from its other end. The message now begins with a different file, so
    // only the common part is checked.
    EXPECT_FALSE(Resources::LoadTemplate("ui/LoopB", &error));
    EXPECT_NE(error.find("includes itself"), std::string::npos) << error;
}

TEST_F(TemplateTest, ResourcesAreFoundInSearchFoldersInOrderAndCached) {
    namespace fs = std::filesystem;
    // The process id in the folder name keeps test processes that run at the same time from
    // sharing files.
    fs::path first = fs::temp_directory_path() / ("host-res-" + std::to_string(::getpid()));
    fs::create_directories(first / "ui");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything loads it.
    std::ofstream(first / "ui" / "Button.json") << R"({"name": "Override"})";
    std::ofstream(first / "note.txt") << "from the first folder";

    Resources::SetSearchPaths({first.string(), HOST_TEST_RESOURCES});
    EXPECT_EQ(Resources::SearchPaths().size(), 2u);
    TemplatePtr b = Resources::LoadTemplate("ui/Button");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->root()->name(), "Override") << "the first folder wins";
    EXPECT_EQ(Resources::LoadTemplate("ui/Button"), b);
    TemplatePtr w = Resources::LoadTemplate("ui/Window");
    ASSERT_TRUE(w) << "found in the second folder";
    // Window comes from the second folder, but the ui/Button inside it is looked up from the first
    // folder again. The override has no children, so Save has only its own Badge: one child
    // instead of two.
    EXPECT_EQ(w->root()->FindChild("Save")->childCount(), 1u) << "the nested template too";
    // Resources are named without an extension: "note" finds note.txt.
    EXPECT_EQ(Resources::LoadText("note"), "from the first folder");
    EXPECT_EQ(Resources::LoadText("text/hello"), "Hello, world\n");
    EXPECT_FALSE(Resources::LoadText("text/none"));
    // A path that is absolute or climbs with ".." resolves to no file, even when it first enters a
    // subfolder as the third one does.
    for (const char* unsafe : {"../etc/passwd", "/etc/passwd", "ui/../../x"})
        EXPECT_FALSE(Resources::ResolveFile(unsafe, {"", ".json"})) << unsafe;

    // Lets go of the test's hold on Window before unused resources are unloaded; b keeps its
    // Button template alive.
    w.reset();
    Resources::UnloadUnused();
    Resources::ClearCache();
    // Since b still holds the old template, its address cannot be reused, so a different pointer
    // proves a new load.
    EXPECT_NE(Resources::LoadTemplate("ui/Button"), b) << "a fresh load after clearing";
    Resources::SetSearchPaths({HOST_TEST_RESOURCES});
    // The override was cached again just above, so getting "Button" shows that changing the search
    // folders also stops old entries from being used.
    EXPECT_EQ(Resources::LoadTemplate("ui/Button")->root()->name(), "Button");
    fs::remove_all(first);
}

TEST_F(TemplateTest, ModulesRegisterTheirTypesOnce) {
    const ComponentType* type = ComponentRegistry::Instance().Find("Spawner");
    ASSERT_NE(type, nullptr);
    // Looking the type up by name and by its C++ class must give the same descriptor.
    EXPECT_EQ(type, ComponentTypeOf<Spawner>());
    EXPECT_EQ(type->fields.size(), 2u);
    // The second registration is dropped as a whole: the new name is not added and the shorter
    // field list does not replace the two existing fields.
    RegisterComponent<Spawner>("Renamed", [](auto& t) { t.Add("count", &Spawner::count); });
    EXPECT_EQ(type->name, "Spawner") << "registering again is a no-op";
    EXPECT_EQ(type->fields.size(), 2u);
    EXPECT_EQ(ComponentRegistry::Instance().Find("Renamed"), nullptr);
    EXPECT_NE(type->FindField("tile"), nullptr);
    EXPECT_EQ(type->FindField("nope"), nullptr);
    for (const char* builtin :
         {"Canvas", "CanvasScaler", "Image", "RawImage", "Text", "Mask", "Button", "InputField",
          "Dropdown", "ScrollRect", "GridLayoutGroup", "Slider", "EventTrigger", "Camera",
          "MeshRenderer", "VideoPlayer", "WebView", "TreeView"})
        EXPECT_NE(ComponentRegistry::Instance().Find(builtin), nullptr) << builtin;
    ViewObject* o = scene->CreateObject("O");
    // A component made directly in C++ reports the registered name as well, without going through
    // a template.
    EXPECT_EQ(o->AddComponent<Spawner>()->TypeName(), "Spawner");
}

TEST_F(TemplateTest, EveryBuiltInFieldCanBeSetFromATemplate) {
    // "type" and "enabled" are the keys of the component entry itself.
    for (const char* builtin :
         {"Canvas", "CanvasScaler", "Image", "RawImage", "Text", "Mask", "Button", "InputField",
          "Dropdown", "ScrollRect", "GridLayoutGroup", "Slider", "EventTrigger", "Camera",
          "MeshRenderer", "VideoPlayer", "WebView", "TreeView"}) {
        const ComponentType* type = ComponentRegistry::Instance().Find(builtin);
        ASSERT_NE(type, nullptr) << builtin;
        // A field with one of these names would collide with the entry's own key, and a template
        // could not set it. A new built-in component must pick other names for such fields.
        EXPECT_EQ(type->FindField("type"), nullptr) << builtin;
        EXPECT_EQ(type->FindField("enabled"), nullptr) << builtin;
    }
    std::string error;
    auto t = Template::Parse(
        R"({"name": "S", "rect": {"size": [90, 30]},
            "components": [{"type": "Image", "imageType": "Sliced", "border": [4, 5, 6, 7]}]})",
        "inline", &error);
    ASSERT_TRUE(t) << error;
    auto* image = t->root()->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->imageType, Image::Type::Sliced);
    EXPECT_EQ(image->border, (Rect{4, 5, 6, 7}));
}

}  // namespace
