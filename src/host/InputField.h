#pragma once
// A single- or multi-line text entry: text, placeholder, content type (a password is shown
// masked), caret, input-method composition, value-changed, end-edit and submit handlers.
//
// Enter (or "done" on the on-screen keyboard) ends the edit and submits: onEndEdit, then
// onSubmit. Leaving the field in any other way (a click elsewhere, Tab, hiding it) only ends
// the edit. A field that started editing in this frame does not take this frame's Enter, so a
// submit handler that moves on to the next field does not submit that one as well.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/Event.h"
#include "host/Selectable.h"

namespace host {

class TouchScreenKeyboard;

class InputField : public Selectable, public IPointerClickHandler {
  public:
    enum class ContentType {
        Standard,
        Autocorrected,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password,
        Pin
    };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    int characterLimit = 0;  // 0: no limit (in characters)
    bool readOnly = false;
    char asteriskChar = '*';

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    Event<const std::string&> onSubmit;

    const std::string& text() const { return text_; }
    // Replaces the text (raises onValueChanged when it changed).
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);

    bool isFocused() const { return focused_; }
    // Selects the field and starts editing it.
    void Select() override;
    void ActivateInputField();
    // Leaves the field and reports end-edit.
    void DeactivateInputField();
    // Editing, as the keyboard does it (only while focused).
    void InsertText(const std::string& utf8);
    void Backspace();
    void DeleteForward();
    void MoveCaret(int delta);
    int caretPosition() const { return caret_; }  // in characters
    void SetComposition(const std::string& utf8);
    const std::string& composition() const { return composition_; }
    // What the text component shows: the text (masked for passwords) with the composition.
    std::string DisplayText() const;

    // The configured text applies when the field is created, unless code set one before.
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerClick(PointerEventData& e) override;
    void OnDeselect() override;

  private:
    // Whether `c` may go in at `position` of `current` under the content type.
    bool Accepts(char32_t c, size_t position, std::u32string_view current) const;
    void RefreshDisplay();
    // Ends the edit and raises onSubmit.
    void Submit();

    std::string text_;
    std::string composition_;
    int caret_ = 0;
    bool focused_ = false;
    bool textSet_ = false;
    long long activatedFrame_ = -1;
    std::shared_ptr<TouchScreenKeyboard> keyboard_;

  public:
    // Configured initial text (the template's "text" field).
    std::string initialText;
};

}  // namespace host
