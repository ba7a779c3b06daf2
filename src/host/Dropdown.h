#pragma once
// A drop-down selector: options (text and optional picture), the selected value, the caption
// that shows it, and a list built from a template object while it is open.
#include <string>
#include <vector>

#include "host/Event.h"
#include "host/Selectable.h"

namespace host {

struct DropdownOption {
    std::string text;
    PicturePtr image;
};

class Dropdown : public Selectable, public IPointerClickHandler {
  public:
    std::vector<DropdownOption> options;
    Ref<Text> captionText;
    Ref<Image> captionImage;
    // Inactive object cloned as the open list; it must hold a child "Item" with a Button
    // (its Text child shows the option).
    Ref<ViewObject> listTemplate;
    Event<int> onValueChanged;

    int value() const { return value_; }
    // Selects an option (clamped); raises onValueChanged when it changed.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();
    void RefreshShownValue();
    std::string captionString() const;

    void Show();
    void Hide();
    bool isShowing() const { return static_cast<bool>(list_); }

    // The configured value applies when the drop-down is created, unless code set one before.
    void Awake() override;
    void Start() override;
    void OnPointerClick(PointerEventData& e) override;
    void OnDisable() override;

    int initialValue = 0;

  private:
    int value_ = 0;
    bool valueSet_ = false;
    Ref<ViewObject> list_;
};

}  // namespace host
