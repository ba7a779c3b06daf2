/*
 * Edits text that is stored as UTF-8 while the caret counts code points, so each change decodes
 * the text, alters the code points and encodes them again. While the field is focused, Update
 * feeds the frame's Input state to the editing methods, and RefreshDisplay carries the result to
 * the text component and the placeholder. ActivateInputField starts an edit. Submit, disabling and
 * deselecting all end it through DeactivateInputField, whose focus check keeps onEndEdit to one
 * call per edit.
 */
#include "host/InputField.h"

#include <algorithm>

#include "host/Input.h"
#include "host/Keyboard.h"
#include "host/Time.h"
#include "host/ViewObject.h"
#include "platform/Utf8.h"

namespace host {

void InputField::SetText(const std::string& value) {
    std::string old = text_;
    SetTextWithoutNotify(value);
    // Compares what was stored, not what was asked for: with a limit of 3, setting "abcd" over
    // "abc" raises nothing.
    if (text_ != old) onValueChanged.Raise(text_);
}

void InputField::SetTextWithoutNotify(const std::string& value) {
    // Set even for an empty value, so that Awake does not replace a text chosen by code with
    // initialText.
    textSet_ = true;
    auto cps = platform::utf8::Decode(value);
    // The limit counts code points, not bytes. Accepts is not consulted here, so code can set a
    // text that typing would refuse.
    if (characterLimit > 0 && static_cast<int>(cps.size()) > characterLimit)
        cps.resize(characterLimit);
    text_ = platform::utf8::Encode(cps);
    caret_ = static_cast<int>(cps.size());
    RefreshDisplay();
}

// Turns control characters away first, then decides by content type. In a decimal field holding
// "1.5", a second point is refused and a minus is taken only with the caret at 0. `position` is a
// code point index, like the caret.
bool InputField::Accepts(char32_t c, size_t position, std::u32string_view current) const {
    if (c < 0x20 && c != '\n') return false;
    if (c == '\n' && lineType != LineType::MultiLineNewline) return false;
    // One minus sign, in front; one decimal point.
    const bool minus = c == '-' && position == 0 && (current.empty() || current.front() != '-');
    const bool point = c == '.' && std::find(current.begin(), current.end(), U'.') == current.end();
    switch (contentType) {
        case ContentType::IntegerNumber:
            return (c >= '0' && c <= '9') || minus;
        case ContentType::DecimalNumber:
            return (c >= '0' && c <= '9') || point || minus;
        case ContentType::Pin:
            return c >= '0' && c <= '9';
        case ContentType::Alphanumeric:
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        default:
            return true;
    }
}

void InputField::Select() {
    Selectable::Select();
    ActivateInputField();
}

void InputField::ActivateInputField() {
    // Selecting and clicking both lead here; the focus check makes the second call do nothing, so
    // no second keyboard opens and activatedFrame_ keeps the frame in which the edit began.
    if (focused_ || readOnly || !IsInteractable()) return;
    focused_ = true;
    activatedFrame_ = Time::frameCount();
    caret_ = static_cast<int>(platform::utf8::Length(text_));
    if (TouchScreenKeyboard::isSupported())
        keyboard_ = TouchScreenKeyboard::Open(text_, contentType == ContentType::Password);
    RefreshDisplay();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before onEndEdit is raised, so a handler that deactivates the field again returns at
    // the check above.
    focused_ = false;
    if (!composition_.empty()) {
        // An unfinished composition is dropped, as input methods do when focus leaves.
        composition_.clear();
    }
    // Only a keyboard that is still visible is closed, which keeps a Done or Canceled status
    // already reported on it.
    if (keyboard_ && keyboard_->active()) keyboard_->Close();
    keyboard_.reset();
    RefreshDisplay();
    onEndEdit.Raise(text_);
}

void InputField::Submit() {
    DeactivateInputField();
    // Reads text_ afresh, so a change made by an onEndEdit handler is what onSubmit reports.
    onSubmit.Raise(text_);
}

void InputField::InsertText(const std::string& s) {
    if (!focused_ || readOnly) return;
    auto cps = platform::utf8::Decode(text_);
    bool changed = false;
    // A refused character is skipped and the rest still goes in, so "1a2" typed into an integer
    // field adds "12"; a full field ends the loop instead. However many characters go in,
    // onValueChanged is raised once, after the loop.
    for (char32_t c : platform::utf8::Decode(s)) {
        if (characterLimit > 0 && static_cast<int>(cps.size()) >= characterLimit) break;
        if (!Accepts(c, static_cast<size_t>(caret_), cps)) continue;
        // Relies on caret_ lying between 0 and the number of code points; the editing methods and
        // MoveCaret keep it there.
        cps.insert(cps.begin() + caret_, c);
        ++caret_;
        changed = true;
    }
    composition_.clear();
    // Even with nothing inserted, the composition was just cleared and has to vanish from the
    // display.
    if (!changed) {
        RefreshDisplay();
        return;
    }
    text_ = platform::utf8::Encode(cps);
    RefreshDisplay();
    onValueChanged.Raise(text_);
}

void InputField::Backspace() {
    if (!focused_ || readOnly || caret_ <= 0) return;
    auto cps = platform::utf8::Decode(text_);
    cps.erase(cps.begin() + (caret_ - 1));
    --caret_;
    text_ = platform::utf8::Encode(cps);
    RefreshDisplay();
    onValueChanged.Raise(text_);
}

void InputField::DeleteForward() {
    if (!focused_ || readOnly) return;
    auto cps = platform::utf8::Decode(text_);
    if (caret_ >= static_cast<int>(cps.size())) return;
    cps.erase(cps.begin() + caret_);
    text_ = platform::utf8::Encode(cps);
    RefreshDisplay();
    onValueChanged.Raise(text_);
}

void InputField::MoveCaret(int delta) {
    int len = static_cast<int>(platform::utf8::Length(text_));
    caret_ = std::clamp(caret_ + delta, 0, len);
}

void InputField::SetComposition(const std::string& s) {
    if (!focused_) return;
    composition_ = s;
    RefreshDisplay();
}

std::string InputField::DisplayText() const {
    std::string shown;
    const bool masked = contentType == ContentType::Password || contentType == ContentType::Pin;
    if (masked) {
        // One mask character per code point, not per byte, so caret positions mean the same in the
        // masked text.
        shown.assign(platform::utf8::Length(text_), asteriskChar);
    } else {
        shown = text_;
    }
    if (!composition_.empty()) {
        auto cps = platform::utf8::Decode(shown);
        // A secret being composed is masked as well.
        auto comp = masked ? std::u32string(platform::utf8::Length(composition_),
                                            static_cast<unsigned char>(asteriskChar))
                           : platform::utf8::Decode(composition_);
        // The composition appears at the caret without entering text_: "ab" with the caret at 1
        // and "x" being composed shows "axb".
        int at = std::clamp(caret_, 0, static_cast<int>(cps.size()));
        cps.insert(cps.begin() + at, comp.begin(), comp.end());
        shown = platform::utf8::Encode(cps);
    }
    return shown;
}

void InputField::RefreshDisplay() {
    if (Text* t = textComponent.Get()) t->text = DisplayText();
    if (Graphic* p = placeholder.Get()) {
        if (p->viewObject()) p->viewObject()->SetActive(text_.empty() && composition_.empty());
    }
}

void InputField::Awake() {
    Selectable::Awake();
    if (!textSet_ && !initialText.empty()) SetTextWithoutNotify(initialText);
}

void InputField::Start() {
    RefreshDisplay();
}

void InputField::Update() {
    if (!focused_) return;
    // Typed text goes in before the editing keys are handled, so a character and a Backspace
    // arriving in the same frame cancel out.
    if (!Input::inputString().empty()) InsertText(Input::inputString());
    if (Input::GetKeyDown(Key::Backspace)) Backspace();
    if (Input::GetKeyDown(Key::Delete)) DeleteForward();
    if (Input::GetKeyDown(Key::Left)) MoveCaret(-1);
    if (Input::GetKeyDown(Key::Right)) MoveCaret(1);
    // Compared after InsertText, which clears composition_, so a composition still in progress is
    // put back.
    if (Input::compositionString() != composition_) SetComposition(Input::compositionString());
    // The on-screen keyboard was closed from outside: Done submits, any other status only ends the
    // edit. Returning here keeps an Enter in the same frame from being handled as well.
    if (keyboard_ && keyboard_->status() != TouchScreenKeyboard::Status::Visible) {
        if (keyboard_->status() == TouchScreenKeyboard::Status::Done) {
            Submit();
        } else {
            DeactivateInputField();
        }
        return;
    }
    if (Input::GetKeyDown(Key::Enter) && lineType != LineType::MultiLineNewline &&
        activatedFrame_ != Time::frameCount()) {
        // Reported before Submit, because DeactivateInputField would otherwise close the keyboard
        // as LostFocus.
        TouchScreenKeyboard::ReportDone();
        Submit();
    }
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    DeactivateInputField();
}

}  // namespace host
