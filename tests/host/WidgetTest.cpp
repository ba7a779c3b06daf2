// Widget data models: button handlers and tints, input field editing, drop-down, grid layout,
// scroll rect, slider, event trigger, and the headless text measurement.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "host/Dropdown.h"
#include "host/EventTrigger.h"
#include "host/Graphics.h"
#include "host/InputField.h"
#include "host/Keyboard.h"
#include "host/Layout.h"
#include "host/ScrollRect.h"
#include "host/Selectable.h"
#include "host/Slider.h"
#include "host/TextMeasure.h"
#include "platform/Utf8.h"

using namespace host;
using hosttest::MakeCanvas;
using hosttest::MakeRect;

namespace {

// Every test gets its own scene with a 1000 by 800 canvas. The constructor dereferences the scene,
// so the base class must have built it by then.
class WidgetTest : public hosttest::SceneTest {
  protected:
    WidgetTest() { canvas = MakeCanvas(*scene, {1000, 800}); }
    ViewObject* canvas;
};

TEST_F(WidgetTest, ButtonHandlersCanBeAddedRemovedAndInvoked) {
    ViewObject* o = MakeRect(*scene, canvas, "Button", {0, 0, 100, 40});
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    std::vector<std::string> calls;
    // Add hands back the value that Remove takes later. The second handler's is dropped, so that
    // one can only go through RemoveAll.
    auto first = b->onClick.Add([&] { calls.push_back("first"); });
    b->onClick.Add([&] { calls.push_back("second"); });
    b->Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    b->onClick.Remove(first);
    calls.clear();
    // Raise calls the handlers directly, without the button's own check of whether it may be
    // pressed.
    b->onClick.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
    b->SetInteractable(false);
    calls.clear();
    b->Press();
    EXPECT_TRUE(calls.empty()) << "a disabled button does not click";
    // Made interactable again first, so that only hiding the object can explain the silence that
    // follows.
    b->SetInteractable(true);
    o->SetActive(false);
    b->Press();
    EXPECT_TRUE(calls.empty()) << "nor does a hidden one";
    // Shown again for the same reason: the press would now get through, and only the emptied
    // handler list keeps it quiet.
    o->SetActive(true);
    b->onClick.RemoveAll();
    b->Press();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(b->onClick.Count(), 0u);
}

TEST_F(WidgetTest, ButtonStateTintsTheTargetGraphic) {
    ViewObject* o = MakeRect(*scene, canvas, "Button", {0, 0, 100, 40});
    auto* image = o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    EXPECT_EQ(b->targetGraphic.Get(), image) << "defaults to the graphic on the object";
    b->colors.normalColor = Color(1, 1, 1, 1);
    b->colors.highlightedColor = Color(0.9f, 0.9f, 0.9f, 1);
    b->colors.pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
    b->colors.disabledColor = Color(0.5f, 0.5f, 0.5f, 0.5f);
    b->colors.colorMultiplier = 1;
    PointerEventData e;
    struct Step {
        const char* what;
        std::function<void()> act;
        Selectable::State state;
        Color tint;
    };
    // The steps build on each other, so their order matters. "up" ends in Highlighted and not
    // Normal because the pointer entered earlier and has not left; only "exit" leads back to
    // Normal.
    const Step steps[] = {
        {"enter", [&] { b->OnPointerEnter(e); }, Selectable::State::Highlighted,
         Color(0.9f, 0.9f, 0.9f, 1)},
        {"down", [&] { b->OnPointerDown(e); }, Selectable::State::Pressed,
         Color(0.5f, 0.5f, 0.5f, 1)},
        {"up", [&] { b->OnPointerUp(e); }, Selectable::State::Highlighted,
         Color(0.9f, 0.9f, 0.9f, 1)},
        {"exit", [&] { b->OnPointerExit(e); }, Selectable::State::Normal, Color(1, 1, 1, 1)},
        {"disable", [&] { b->SetInteractable(false); }, Selectable::State::Disabled,
         Color(0.5f, 0.5f, 0.5f, 0.5f)},
        {"multiplier",
         [&] {
             // The multiplier is set before the state changes, so the tint computed on leaving
             // Disabled includes it: normal colour 1 times 2 gives 2 in all four channels, alpha
             // too.
             b->colors.colorMultiplier = 2;
             b->SetInteractable(true);
         },
         Selectable::State::Normal, Color(2, 2, 2, 2)},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(b->currentState(), s.state) << s.what;
        EXPECT_EQ(image->tint, s.tint) << s.what;
        // The tint stays apart from the image's own colour and is multiplied in only for the
        // effective colour, so a state change never overwrites what was configured.
        EXPECT_EQ(image->EffectiveColor(), image->color * s.tint) << s.what;
    }
}

// Builds a field with separate text and placeholder objects below it, wires both in, and records
// each notification. Tests compare the two lists to see how often, and with which text, the field
// reported.
class InputFieldTest : public WidgetTest {
  protected:
    InputFieldTest() {
        ViewObject* o = MakeRect(*scene, canvas, "Field", {0, 0, 300, 50});
        o->AddComponent<Image>();
        field = o->AddComponent<InputField>();
        ViewObject* t = MakeRect(*scene, o, "Text", {0, 0, 300, 50});
        text = t->AddComponent<Text>();
        ViewObject* p = MakeRect(*scene, o, "Placeholder", {0, 0, 300, 50});
        placeholder = p->AddComponent<Text>();
        field->textComponent = text;
        field->placeholder = placeholder;
        field->onValueChanged.Add([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit.Add([this](const std::string& s) { ends.push_back(s); });
        // One frame runs after both references and both handlers are in place, so a test body
        // starts with a field that is already set up.
        Frames(1);
    }
    // The handlers above use this fixture's members: the scene goes first.
    ~InputFieldTest() override { scene.reset(); }
    InputField* field;
    Text* text;
    Text* placeholder;
    // One entry per notification: texts after a change in the first list, texts at the end of an
    // edit in the second.
    std::vector<std::string> changes, ends;
};

TEST_F(InputFieldTest, TypingEditingAndEndEdit) {
    EXPECT_TRUE(placeholder->viewObject()->activeSelf());
    // The refused text must not reach the handler either; the list of changes compared further
    // down has no entry for it.
    field->InsertText("ignored");
    EXPECT_EQ(field->text(), "") << "an unfocused field takes no typing";
    field->ActivateInputField();
    EXPECT_TRUE(field->isFocused());
    field->InsertText("héllo");
    EXPECT_EQ(field->text(), "héllo");
    EXPECT_EQ(text->text, "héllo");
    EXPECT_FALSE(placeholder->viewObject()->activeSelf());
    // The caret counts characters, not bytes, which matters as é takes two bytes. From 5 it goes
    // to 3, behind "hél". Backspace then takes the l before it and leaves it at 2, DeleteForward
    // takes the l after it, and the typed p moves it to 3.
    field->MoveCaret(-2);
    field->Backspace();
    EXPECT_EQ(field->text(), "hélo");
    field->DeleteForward();
    EXPECT_EQ(field->text(), "héo");
    field->InsertText("p");
    EXPECT_EQ(field->text(), "hépo");
    EXPECT_EQ(field->caretPosition(), 3);
    EXPECT_EQ(changes, (std::vector<std::string>{"héllo", "hélo", "héo", "hépo"}));
    EXPECT_TRUE(ends.empty());
    field->DeactivateInputField();
    EXPECT_EQ(ends, (std::vector<std::string>{"hépo"}));
    // The field has already lost focus, so a second call must do nothing.
    field->DeactivateInputField();
    EXPECT_EQ(ends.size(), 1u) << "end-edit once per editing session";

    // Typing through Input while focused, Enter ends the edit.
    field->ActivateInputField();
    // The text waits in Input until the next frame, when the focused field takes it. It lands
    // behind "hépo" although the caret was last at 3, so activating the field again puts the caret
    // at the end.
    Input::AddText(" me");
    Frames(1);
    EXPECT_EQ(field->text(), "hépo me");
    Input::PressKey(Key::Enter);
    Frames(1);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends.back(), "hépo me");
    // Setting an empty text brings the placeholder back without any focus or typing.
    field->SetText("");
    EXPECT_TRUE(placeholder->viewObject()->activeSelf());
}

TEST_F(InputFieldTest, PasswordIsMaskedAlsoWhileComposing) {
    field->contentType = InputField::ContentType::Password;
    field->ActivateInputField();
    // Six characters but seven bytes in UTF-8. The mask has one star per character, so a count of
    // bytes would show seven.
    field->InsertText("sécret");
    EXPECT_EQ(field->text(), "sécret");
    EXPECT_EQ(field->DisplayText(), "******");
    EXPECT_EQ(text->text, "******");
    field->SetComposition("ab");
    EXPECT_EQ(text->text.find("ab"), std::string::npos) << "no part of a password in the clear";
    // Six stars for the text and two for the composition. The length is counted in characters, so
    // it holds for a mask character of several bytes as well.
    EXPECT_EQ(platform::utf8::Length(text->text), 8u);
    // The new mask character shows with the next update of the text. That insertion also replaces
    // the composition, which leaves 6 + 1 = 7 characters.
    field->asteriskChar = '#';
    field->InsertText("x");
    EXPECT_EQ(text->text, "#######");
}

TEST_F(InputFieldTest, CompositionShowsAtTheCaretAndIsReplacedByTheCommit) {
    field->ActivateInputField();
    field->InsertText("ab");
    // Puts the caret between a and b, so that a composition merely appended at the end would be
    // noticed.
    field->MoveCaret(-1);
    field->SetComposition("に");
    EXPECT_EQ(field->text(), "ab") << "a composition is not text yet";
    EXPECT_EQ(text->text, "aにb");
    EXPECT_FALSE(placeholder->viewObject()->activeSelf());
    // The commit goes in at the caret and clears the composition; otherwise both the composed and
    // the committed character would show.
    field->InsertText("日");
    EXPECT_EQ(field->text(), "a日b");
    EXPECT_EQ(field->composition(), "");
    EXPECT_EQ(text->text, "a日b");
    // Through Input: the composition string of the frame.
    Input::SetComposition("ほ");
    // The field picks up the composition during the frame. It appears behind 日 because the commit
    // moved the caret past the character it inserted.
    Frames(1);
    EXPECT_EQ(text->text, "a日ほb");
    field->DeactivateInputField();
    EXPECT_EQ(text->text, "a日b") << "an unfinished composition is dropped on leaving";
}

TEST_F(InputFieldTest, CharacterLimitAndContentTypes) {
    struct Case {
        InputField::ContentType type;
        int limit;
        const char* typed;
        const char* expected;
    };
    using CT = InputField::ContentType;
    // A limit of 0 means none, and a limit counts characters: 4 keeps four of the five Japanese
    // ones. Numbers take a minus only at the front, and a decimal takes one point. Alphanumeric
    // refuses é, so it accepts less than all letters. Standard text drops line breaks and tabs.
    const Case cases[] = {
        {CT::Standard, 0, "Any text 123 ü", "Any text 123 ü"},
        {CT::Standard, 4, "日本語です", "日本語で"},
        {CT::IntegerNumber, 0, "-12a3-4", "-1234"},
        {CT::DecimalNumber, 0, "-1.5.2x", "-1.52"},
        {CT::Pin, 0, "12-34ab", "1234"},
        {CT::Alphanumeric, 0, "ab c-1_2é", "abc12"},
        {CT::EmailAddress, 0, "me@example.org", "me@example.org"},
        {CT::Standard, 0, "one\ntwo\t", "onetwo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Leaving and emptying the field before the type and limit change gives each case a blank
        // start, whatever the one before left behind.
        field->DeactivateInputField();
        field->SetText("");
        field->contentType = c.type;
        field->characterLimit = c.limit;
        field->ActivateInputField();
        // Typed one character at a time, so each is judged against the text accepted so far. In
        // "-1.5.2x" the second point is refused because one is already there, yet the 2 after it
        // still goes in.
        for (char32_t cp : platform::utf8::Decode(c.typed)) {
            std::string one;
            platform::utf8::Append(one, cp);
            field->InsertText(one);
        }
        EXPECT_EQ(field->text(), c.expected);
    }
    field->DeactivateInputField();
    field->characterLimit = 3;
    field->contentType = CT::Standard;
    // Here the whole text arrives in one call, so it has to be cut to the first three characters
    // and not refused as too long.
    field->SetText("abcdef");
    EXPECT_EQ(field->text(), "abc") << "the limit holds for set text too";
    // A leading minus goes at the front only once.
    field->contentType = CT::IntegerNumber;
    field->characterLimit = 0;
    field->SetText("-5");
    field->ActivateInputField();
    // The text has two characters, so a move by -10 runs past the front and stops at 0. Only there
    // does the next line test the rule: further right a minus would be refused for its position
    // alone.
    field->MoveCaret(-10);
    field->InsertText("-");
    EXPECT_EQ(field->text(), "-5");
}

TEST_F(InputFieldTest, ConfiguredTextIsThereBeforeOtherComponentsStart) {
    // A controller that reads the field in its own Start, and one that sets it in Start.
    struct Reader : Component {
        // Filled in by the test before the holder becomes active, because Start reads through it
        // at once.
        Ref<InputField> f;
        std::string seen;
        void Start() override { seen = f->text(); }
    };
    std::string error;
    ViewObject* holder = scene->CreateObject("Holder", canvas);
    // Kept inactive while it is put together, so that nothing starts before the initial text and
    // the reference are set.
    holder->SetActive(false);
    // The reader sits on the parent and is added before the field exists, which is the order in
    // which its Start could come too early to see the configured text.
    auto* reader = holder->AddComponent<Reader>();
    ViewObject* fo = scene->CreateObject("F", holder);
    auto* f = fo->AddComponent<InputField>();
    f->initialText = "configured";
    reader->f = f;
    holder->SetActive(true);
    Frames(1);
    EXPECT_EQ(reader->seen, "configured");
    EXPECT_EQ(f->text(), "configured");
}

TEST_F(InputFieldTest, OnScreenKeyboardOpensWithTheTextAndReportsDone) {
    // With support switched on, activating a field also opens a keyboard, which takes over the
    // field's text and, for a password, the secure flag.
    TouchScreenKeyboard::SetSupported(true);
    field->SetText("abc");
    field->contentType = InputField::ContentType::Password;
    field->ActivateInputField();
    auto kb = TouchScreenKeyboard::current();
    ASSERT_TRUE(kb);
    EXPECT_TRUE(kb->active());
    EXPECT_EQ(kb->text, "abc");
    EXPECT_TRUE(kb->secure);
    // Plays the part of the platform. The keyboard's status changes at once, but the field looks
    // at it only in the next frame and then ends its edit.
    TouchScreenKeyboard::ReportDone();
    EXPECT_EQ(kb->status(), TouchScreenKeyboard::Status::Done);
    Frames(1);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"abc"}));
    // Canceled also ends the edit; opening another keyboard closes the first.
    field->ActivateInputField();
    // Opened from outside the field, this keyboard becomes the current one. The field finds its
    // own replaced during the next frame and ends the edit, which gives the second entry in the
    // list.
    auto second = TouchScreenKeyboard::Open("other");
    EXPECT_FALSE(TouchScreenKeyboard::current() == nullptr);
    EXPECT_EQ(TouchScreenKeyboard::current(), second);
    Frames(1);
    EXPECT_FALSE(field->isFocused()) << "its keyboard lost focus";
    EXPECT_EQ(ends.size(), 2u);
    TouchScreenKeyboard::ReportCanceled();
    EXPECT_EQ(second->status(), TouchScreenKeyboard::Status::Canceled);
    // The setting is static and outlives this test's scene, so it is put back for the tests that
    // follow.
    TouchScreenKeyboard::SetSupported(false);
}

TEST_F(WidgetTest, DropdownOptionsValueAndCaption) {
    ViewObject* o = MakeRect(*scene, canvas, "Dropdown", {0, 0, 300, 50});
    o->SetActive(false);  // configured before it is created, as the template loader does
    o->AddComponent<Image>();
    auto* d = o->AddComponent<Dropdown>();
    auto* caption = MakeRect(*scene, o, "Label", {0, 0, 300, 50})->AddComponent<Text>();
    d->captionText = caption;
    // The list template: Template/Item with a label.
    ViewObject* tmpl = MakeRect(*scene, o, "Template", {0, -200, 300, 200});
    ViewObject* item = MakeRect(*scene, tmpl, "Item", {0, 0, 300, 40});
    item->AddComponent<Image>();
    item->AddComponent<Button>();
    MakeRect(*scene, item, "Item Label", {0, 0, 300, 40})->AddComponent<Text>();
    d->listTemplate = tmpl;
    std::vector<int> changes;
    d->onValueChanged.Add([&](int v) { changes.push_back(v); });
    d->AddOptions({"Oak", "Ash", "Elm"});
    // Index 1 is Ash. Set while the object is inactive, it takes effect when the drop-down starts,
    // after the options are there.
    d->initialValue = 1;
    o->SetActive(true);
    Frames(1);
    EXPECT_FALSE(tmpl->activeSelf()) << "the list template is hidden";
    EXPECT_EQ(d->value(), 1);
    EXPECT_EQ(caption->text, "Ash");
    EXPECT_TRUE(changes.empty()) << "the configured value does not notify";

    struct Case {
        int set;
        int value;
        const char* caption;
    };
    // Values outside the options are clamped to 0 to 2, so 7 becomes 2 and -1 becomes 0.
    for (Case c : {Case{2, 2, "Elm"}, Case{7, 2, "Elm"}, Case{-1, 0, "Oak"}}) {
        d->SetValue(c.set);
        EXPECT_EQ(d->value(), c.value);
        EXPECT_EQ(caption->text, c.caption);
    }
    // Starting from 1, setting 2 notifies. 7 clamps to 2, which is already the value, so it adds
    // nothing, and -1 arrives as 0. The comparison is made after clamping.
    EXPECT_EQ(changes, (std::vector<int>{2, 0})) << "only real changes notify";
    // The caption still has to follow; only the handlers are left out.
    d->SetValueWithoutNotify(1);
    EXPECT_EQ(caption->text, "Ash");
    EXPECT_EQ(changes.size(), 2u);

    // Showing the list: one row per option; picking a row sets the value and closes it.
    d->Show();
    ASSERT_TRUE(d->isShowing());
    // The open list is a separate object below the drop-down, found by its name. Its rows are
    // named by index and option text, which the lookups below rely on.
    ViewObject* list = o->FindChild("Dropdown List");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->activeInHierarchy());
    ViewObject* row = list->FindChild("Item 2: Elm");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetComponentInChildren<Text>()->text, "Elm");
    // The list still contains the item that the rows are modelled on. It has to stay hidden, or it
    // would show as an extra row.
    EXPECT_FALSE(list->FindChild("Item")->activeSelf());
    row->GetComponent<Button>()->Press();
    EXPECT_EQ(d->value(), 2);
    EXPECT_FALSE(d->isShowing());
    // isShowing turns false at once, but the list object is looked for only after a frame, when it
    // must be gone.
    Frames(1);
    EXPECT_EQ(o->FindChild("Dropdown List"), nullptr);

    // With no options left there is nothing to clamp to, so the value falls back to 0 and the
    // caption is emptied.
    d->ClearOptions();
    EXPECT_EQ(d->value(), 0);
    EXPECT_EQ(caption->text, "");
}

TEST_F(WidgetTest, DropdownValueSetByAControllerBeforeItsStartIsKept) {
    ViewObject* holder = scene->CreateObject("Holder", canvas);
    holder->SetActive(false);
    struct Controller : Component {
        Ref<Dropdown> d;
        Ref<Slider> s;
        void Start() override {
            // The options have to come before the value: with an empty list, 2 would be clamped
            // away.
            d->AddOptions({"a", "b", "c"});
            d->SetValue(2);
            s->SetValue(0.75f);
        }
    };
    // The controller is on the parent and is added first, so its Start may come before those of
    // the two widgets. Their own start must then not put the initial value over what it set.
    auto* c = holder->AddComponent<Controller>();
    auto* d = scene->CreateObject("D", holder)->AddComponent<Dropdown>();
    auto* s = scene->CreateObject("S", holder)->AddComponent<Slider>();
    c->d = d;
    c->s = s;
    holder->SetActive(true);
    Frames(2);
    EXPECT_EQ(d->value(), 2);
    EXPECT_EQ(s->value(), 0.75f);
}

TEST_F(WidgetTest, GridLayoutPlacesActiveChildrenInCells) {
    ViewObject* grid = MakeRect(*scene, canvas, "Grid", {0, 0, 350, 400});
    auto* g = grid->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 5};
    // The first number is the left padding and the third the top; the other two sides are 0.
    g->padding = {5, 0, 10, 0};
    std::vector<ViewObject*> cells;
    // The children start out 1 by 1, so the sizes checked later can only come from the grid's cell
    // size.
    for (int i = 0; i < 5; ++i)
        cells.push_back(MakeRect(*scene, grid, "C" + std::to_string(i), {0, 0, 1, 1}));
    // Flexible: (350 - 5 + 10) / 110 -> 3 columns.
    struct Expect {
        int index;
        Rect world;
    };
    auto check = [&](std::initializer_list<Expect> list) {
        // Layout has to be brought up to date after each change of the grid or its children,
        // before any rectangle is read.
        scene->UpdateLayout();
        for (const Expect& e : list) {
            Rect r = cells[e.index]->WorldRect();
            EXPECT_NEAR(r.x, e.world.x, 1e-3) << e.index;
            EXPECT_NEAR(r.y, e.world.y, 1e-3) << e.index;
            EXPECT_NEAR(r.width, e.world.width, 1e-3) << e.index;
            EXPECT_NEAR(r.height, e.world.height, 1e-3) << e.index;
        }
    };
    // One spacing is added to the width because n columns have only n - 1 gaps: 355 / 110 is 3.2,
    // rounded down to 3.
    EXPECT_EQ(g->ColumnCount(5), 3);
    // Five cells in three columns need a second, partly filled row. With y pointing up, the first
    // row lies at 400 - 10 - 50 = 340 and the second at 340 - 5 - 50 = 285.
    EXPECT_EQ(g->RowCount(5), 2);
    // Top of the grid is y = 400; padding top 10.
    check({{0, {5, 340, 100, 50}},
           {1, {115, 340, 100, 50}},
           {2, {225, 340, 100, 50}},
           {3, {5, 285, 100, 50}},
           {4, {115, 285, 100, 50}}});
    EXPECT_NEAR(g->PreferredHeight(), 10 + 2 * 50 + 5, 1e-3);

    // Hidden children leave the layout; order follows sibling order.
    cells[1]->SetActive(false);
    // The order is now 4, 0, 2, 3, with 1 hidden. The cells close up, so the hidden child leaves
    // no gap.
    cells[4]->SetAsFirstSibling();
    check({{4, {5, 340, 100, 50}},
           {0, {115, 340, 100, 50}},
           {2, {225, 340, 100, 50}},
           {3, {5, 285, 100, 50}}});

    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 2;
    check({{4, {5, 340, 100, 50}},
           {0, {115, 340, 100, 50}},
           {2, {5, 285, 100, 50}},
           {3, {115, 285, 100, 50}}});
    // The first child now takes the right cell of a row and the second the left. The two columns
    // themselves stay where they were, at 5 and 115.
    g->startCorner = GridLayoutGroup::Corner::UpperRight;
    check({{4, {115, 340, 100, 50}}, {0, {5, 340, 100, 50}}});
    g->startCorner = GridLayoutGroup::Corner::UpperLeft;
    // Children now run down a column first. Four of them in two columns make two rows, so the
    // third starts the next column at the top.
    g->startAxis = GridLayoutGroup::Axis::Vertical;
    check({{4, {5, 340, 100, 50}}, {0, {5, 285, 100, 50}}, {2, {115, 340, 100, 50}}});
    g->startAxis = GridLayoutGroup::Axis::Horizontal;
    // Centring moves the whole block of columns, on top of the left padding: 5 + 67.5 = 72.5.
    g->childAlignment = TextAnchor::UpperCenter;
    // Two columns need 210 of the 345 available: 67.5 each side.
    check({{4, {72.5f, 340, 100, 50}}});
}

TEST_F(WidgetTest, ScrollRectOffsetAndClamping) {
    ViewObject* view = MakeRect(*scene, canvas, "Scroll", {0, 0, 200, 300});
    auto* s = view->AddComponent<ScrollRect>();
    ViewObject* content = scene->CreateObject("Content", view);
    content->SetIsRect(true);
    // The content hangs from the top edge of the view and is as wide as it. With the pivot at its
    // top left, its anchored y is then exactly the distance scrolled down.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0, 1});
    // 900 high in a view of 300 leaves 600 to scroll, the number behind the offsets and fractions
    // below.
    content->SetSizeDelta({0, 900});
    s->content = content;
    s->horizontal = false;
    s->movementType = ScrollRect::MovementType::Clamped;
    std::vector<Vec2> values;
    s->onValueChanged.Add([&](Vec2 v) { values.push_back(v); });

    EXPECT_NEAR(s->normalizedPosition().y, 1, 1e-4) << "at the top";
    struct Case {
        Vec2 by;
        float offset;
        float normalized;
    };
    // Each case scrolls on from the last. 550 + 400 would be 950 and stops at 600; 350 - 1000
    // stops at 0. The normalized position runs the other way, 1 at the top and 0 at the bottom.
    // The last case has a sideways part that must be ignored.
    const Case cases[] = {
        {{0, 100}, 100, 1 - 100 / 600.0f},
        {{0, 450}, 550, 1 - 550 / 600.0f},
        {{0, 400}, 600, 0},
        {{0, -250}, 350, 1 - 350 / 600.0f},
        {{0, -1000}, 0, 1},
        {{50, 10}, 10, 1 - 10 / 600.0f},
    };
    for (const Case& c : cases) {
        s->ScrollBy(c.by);
        EXPECT_NEAR(content->anchoredPosition().y, c.offset, 1e-3) << c.by.y;
        EXPECT_NEAR(content->anchoredPosition().x, 0, 1e-3) << "not horizontal";
        EXPECT_NEAR(s->normalizedPosition().y, c.normalized, 1e-4);
    }
    EXPECT_FALSE(values.empty());
    s->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content->anchoredPosition().y, 600, 1e-3);
    s->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(content->anchoredPosition().y, 300, 1e-3);

    // The wheel: up shows what lies above.
    PointerEventData e;
    // Scrolling up lowers the offset, here from the 300 set just before, by one sensitivity step.
    e.scrollDelta = {0, 1};
    s->OnScroll(e);
    EXPECT_NEAR(content->anchoredPosition().y, 300 - s->scrollSensitivity, 1e-3);

    // Content shorter than the view rests at the top.
    content->SetSizeDelta({0, 100});
    // 100 high in a view of 300 gives no room to scroll, so the offset has to stay 0 and not turn
    // negative or divide by an empty range.
    s->ScrollBy({0, 50});
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3);

    s->movementType = ScrollRect::MovementType::Unrestricted;
    // From 0, far past the end of the content: this movement type applies no limit.
    s->ScrollBy({0, 5000});
    EXPECT_NEAR(content->anchoredPosition().y, 5000, 1e-3);
}

TEST_F(WidgetTest, SliderValueClampingAndHandlers) {
    ViewObject* o = MakeRect(*scene, canvas, "Slider", {100, 100, 200, 20});
    // Inactive until the range is set, so the initial value 12 is judged against 10 to 20 when the
    // slider starts.
    o->SetActive(false);
    auto* s = o->AddComponent<Slider>();
    ViewObject* fill = MakeRect(*scene, o, "Fill", {0, 0, 0, 0});
    s->fillRect = fill;
    s->minValue = 10;
    s->maxValue = 20;
    s->initialValue = 12;
    o->SetActive(true);
    Frames(1);
    EXPECT_EQ(s->value(), 12);
    std::vector<float> changes;
    s->onValueChanged.Add([&](float v) { changes.push_back(v); });
    struct Case {
        float set;
        bool whole;
        float value;
        float normalized;
    };
    // The normalized value is (value - 10) / 10, so 13 gives 0.3. Values outside the range are
    // clamped to its ends, and whole numbers round to the nearest: 13.4 to 13, 13.6 to 14.
    for (Case c : {Case{15, false, 15, 0.5f}, Case{25, false, 20, 1}, Case{-3, false, 10, 0},
                   Case{13.4f, true, 13, 0.3f}, Case{13.6f, true, 14, 0.4f}}) {
        s->wholeNumbers = c.whole;
        s->SetValue(c.set);
        EXPECT_FLOAT_EQ(s->value(), c.value);
        EXPECT_NEAR(s->normalizedValue(), c.normalized, 1e-5);
        EXPECT_NEAR(fill->anchorMax().x, c.normalized, 1e-5) << "the fill follows";
    }
    EXPECT_EQ(changes, (std::vector<float>{15, 20, 10, 13, 14}));
    s->SetValue(14);
    EXPECT_EQ(changes.size(), 5u) << "no change, no notification";
    // Otherwise the 17.5 and 12.5 expected below would be rounded.
    s->wholeNumbers = false;
    // Pressing at three quarters of the rectangle.
    PointerEventData e;
    // The slider spans x from 100 to 300, so 250 lies at 150 / 200 = 0.75, and 10 + 0.75 * 10 is
    // 17.5.
    e.position = {250, 110};
    s->OnPointerDown(e);
    EXPECT_NEAR(s->value(), 17.5f, 1e-3);
    // Measured from the right, the same point is at 0.25, which gives 12.5. The drag goes by the
    // pointer's position; the event carries no movement.
    s->direction = Slider::Direction::RightToLeft;
    e.position = {250, 110};
    s->OnDrag(e);
    EXPECT_NEAR(s->value(), 12.5f, 1e-3);
}

TEST_F(WidgetTest, EventTriggerCallsTheEntriesOfEachType) {
    ViewObject* o = MakeRect(*scene, canvas, "T", {0, 0, 10, 10});
    auto* t = o->AddComponent<EventTrigger>();
    std::vector<std::string> calls;
    t->Add(EventTriggerType::PointerClick, [&](PointerEventData&) { calls.push_back("click"); });
    t->Add(EventTriggerType::PointerClick, [&](PointerEventData&) { calls.push_back("click2"); });
    t->Add(EventTriggerType::Drag,
           [&](PointerEventData& e) { calls.push_back("drag " + std::to_string(int(e.delta.x))); });
    t->Add(EventTriggerType::Select, [&](PointerEventData&) { calls.push_back("select"); });
    PointerEventData e;
    e.delta = {3, 0};
    // No entry was added for this type, so the call must pass without a trace in the list.
    t->OnPointerDown(e);
    t->OnPointerClick(e);
    t->OnDrag(e);
    // Takes no event, although the entry's handler has a parameter for one.
    t->OnSelect();
    EXPECT_EQ(calls, (std::vector<std::string>{"click", "click2", "drag 3", "select"}));
    t->SetEnabled(false);
    t->OnPointerClick(e);
    EXPECT_EQ(calls.size(), 4u) << "a disabled trigger stays silent";
}

TEST(TextMeasureTest, DeterministicApproximation) {
    ApproximateTextMeasurer m;
    TextStyle style;
    style.fontSize = 20;  // em 20: narrow 11, wide 20, line 24
    struct Case {
        const char* text;
        float wrap;
        Vec2 size;
    };
    // A wrap of 0 means no wrapping, and the width is that of the longest line: "cdef" is 4 * 11 =
    // 44. The space at the wrap still counts, so "aaa " is 44 as well. Ten letters at three a line
    // need 4 lines, 4 * 24 = 96.
    const Case cases[] = {
        {"", 0, {0, 0}},
        {"abc", 0, {33, 24}},
        {"日本", 0, {40, 24}},
        {"ab\ncdef", 0, {44, 48}},
        {"aaa bbb", 50, {44, 48}},     // "aaa " / "bbb"
        {"日本語です", 45, {40, 72}},  // two wide characters a line
        {"aaaaaaaaaa", 33, {33, 96}},  // a word longer than the line breaks anywhere
        {"aaa bbb", 0, {77, 24}},
    };
    for (const Case& c : cases) {
        Vec2 s = m.Measure(c.text, style, c.wrap);
        EXPECT_NEAR(s.x, c.size.x, 1e-3) << c.text;
        EXPECT_NEAR(s.y, c.size.y, 1e-3) << c.text;
    }
    // The spacing multiplies the height of both lines, the last included: 2 * 24 * 2 = 96.
    style.lineSpacing = 2;
    EXPECT_NEAR(m.Measure("a\nb", style, 0).y, 96, 1e-3);
}

TEST_F(WidgetTest, TextMeasurementGoesThroughTheInstalledMeasurer) {
    struct Fixed : TextMeasurer {
        Vec2 Measure(std::string_view, const TextStyle& s, float wrap) override {
            // Keeps the wrap width that the text component passed in, so the test can check it.
            last = wrap;
            return {7, float(s.fontSize) * 3};
        }
        float last = -1;
    } fixed;
    ViewObject* o = MakeRect(*scene, canvas, "T", {0, 0, 120, 10});
    auto* t = o->AddComponent<Text>();
    t->text = "anything";
    t->fontSize = 10;
    // Installed by address, and the measurer is a local, so it must be taken out again before the
    // test returns.
    TextMeasurer::Install(&fixed);
    EXPECT_EQ(t->preferredHeight(), 30);
    EXPECT_EQ(fixed.last, 120) << "wrapped at the element's width";
    EXPECT_EQ(t->preferredWidth(), 7);
    // Null brings back the approximate measurer: eight narrow letters at 0.55 of size 10 are 44
    // wide.
    TextMeasurer::Install(nullptr);
    EXPECT_NEAR(t->preferredWidth(), 8 * 5.5f, 1e-3);
}

}  // namespace
