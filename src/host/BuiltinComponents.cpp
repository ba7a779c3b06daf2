// Registration of the host's own widgets and their configured fields.
#include <mutex>

#include "host/Canvas.h"
#include "host/Dropdown.h"
#include "host/EventTrigger.h"
#include "host/Graphics.h"
#include "host/InputField.h"
#include "host/Layout.h"
#include "host/Registration.h"
#include "host/SceneComponents.h"
#include "host/ScrollRect.h"
#include "host/Selectable.h"
#include "host/Slider.h"
#include "host/TreeView.h"

namespace host {

// Specialises EnumNames for one enum with its table of name and value pairs. The pairs come
// through the variadic part because the preprocessor splits arguments at commas inside braces too;
// __VA_ARGS__ joins them again into one initialiser list. Being an explicit specialisation, each
// use has to stand at namespace scope and before code that would instantiate EnumNames for the
// same enum.
#define HOST_ENUM(E, ...)                                                    \
    template <>                                                              \
    struct EnumNames<E> {                                                    \
        static constexpr std::pair<const char*, E> values[] = {__VA_ARGS__}; \
    };

// The strings are written by hand and nothing ties them to the enums: an enumerator added in a
// header but not here still compiles and has no name in its table. Each string spells its
// enumerator exactly, so "Sliced" stands for Image::Type::Sliced; keep to that when adding pairs.
HOST_ENUM(Canvas::RenderMode, {"ScreenSpaceOverlay", Canvas::RenderMode::ScreenSpaceOverlay},
          {"WorldSpace", Canvas::RenderMode::WorldSpace})
HOST_ENUM(CanvasScaler::ScaleMode,
          {"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
          {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize})
HOST_ENUM(Image::Type, {"Simple", Image::Type::Simple}, {"Sliced", Image::Type::Sliced},
          {"Filled", Image::Type::Filled})
HOST_ENUM(TextAnchor, {"UpperLeft", TextAnchor::UpperLeft},
          {"UpperCenter", TextAnchor::UpperCenter}, {"UpperRight", TextAnchor::UpperRight},
          {"MiddleLeft", TextAnchor::MiddleLeft}, {"MiddleCenter", TextAnchor::MiddleCenter},
          {"MiddleRight", TextAnchor::MiddleRight}, {"LowerLeft", TextAnchor::LowerLeft},
          {"LowerCenter", TextAnchor::LowerCenter}, {"LowerRight", TextAnchor::LowerRight})
HOST_ENUM(FontStyle, {"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold},
          {"Italic", FontStyle::Italic}, {"BoldAndItalic", FontStyle::BoldAndItalic})
HOST_ENUM(Text::HorizontalOverflow, {"Wrap", Text::HorizontalOverflow::Wrap},
          {"Overflow", Text::HorizontalOverflow::Overflow})
HOST_ENUM(Text::VerticalOverflow, {"Truncate", Text::VerticalOverflow::Truncate},
          {"Overflow", Text::VerticalOverflow::Overflow})
HOST_ENUM(Selectable::Transition, {"None", Selectable::Transition::None},
          {"ColorTint", Selectable::Transition::ColorTint})
HOST_ENUM(InputField::ContentType, {"Standard", InputField::ContentType::Standard},
          {"Autocorrected", InputField::ContentType::Autocorrected},
          {"IntegerNumber", InputField::ContentType::IntegerNumber},
          {"DecimalNumber", InputField::ContentType::DecimalNumber},
          {"Alphanumeric", InputField::ContentType::Alphanumeric},
          {"Name", InputField::ContentType::Name},
          {"EmailAddress", InputField::ContentType::EmailAddress},
          {"Password", InputField::ContentType::Password}, {"Pin", InputField::ContentType::Pin})
HOST_ENUM(InputField::LineType, {"SingleLine", InputField::LineType::SingleLine},
          {"MultiLineSubmit", InputField::LineType::MultiLineSubmit},
          {"MultiLineNewline", InputField::LineType::MultiLineNewline})
HOST_ENUM(ScrollRect::MovementType, {"Unrestricted", ScrollRect::MovementType::Unrestricted},
          {"Elastic", ScrollRect::MovementType::Elastic},
          {"Clamped", ScrollRect::MovementType::Clamped})
HOST_ENUM(GridLayoutGroup::Corner, {"UpperLeft", GridLayoutGroup::Corner::UpperLeft},
          {"UpperRight", GridLayoutGroup::Corner::UpperRight},
          {"LowerLeft", GridLayoutGroup::Corner::LowerLeft},
          {"LowerRight", GridLayoutGroup::Corner::LowerRight})
HOST_ENUM(GridLayoutGroup::Axis, {"Horizontal", GridLayoutGroup::Axis::Horizontal},
          {"Vertical", GridLayoutGroup::Axis::Vertical})
HOST_ENUM(GridLayoutGroup::Constraint, {"Flexible", GridLayoutGroup::Constraint::Flexible},
          {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
          {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount})
HOST_ENUM(Slider::Direction, {"LeftToRight", Slider::Direction::LeftToRight},
          {"RightToLeft", Slider::Direction::RightToLeft},
          {"BottomToTop", Slider::Direction::BottomToTop},
          {"TopToBottom", Slider::Direction::TopToBottom})
#undef HOST_ENUM

// Structured values: an object with the members named below.
template <>
struct FieldCodec<ColorBlock> {
    // Loads the members present in the object over what `out` already holds, so a key left out
    // keeps its earlier value. The first bad key or value ends the loop with false, and members
    // read before it stay written. With the keys "normalColor" and "tint", the colour is stored
    // first, since nlohmann::json iterates keys in sorted order, and then "tint" fails as unknown.
    static bool Load(const nlohmann::json& j, ColorBlock& out, LoadContext& ctx, std::string& err) {
        if (!j.is_object()) {
            err = "expected an object of colours";
            return false;
        }
        for (auto& [k, v] : j.items()) {
            Color* target = k == "normalColor"        ? &out.normalColor
                            : k == "highlightedColor" ? &out.highlightedColor
                            : k == "pressedColor"     ? &out.pressedColor
                            : k == "disabledColor"    ? &out.disabledColor
                                                      : nullptr;
            // Tested before the null check below, because this key has no colour target either and
            // would otherwise be refused as unknown. Its value is a single number, so it goes
            // through the float codec and not ParseColor.
            if (k == "colorMultiplier") {
                if (!FieldCodec<float>::Load(v, out.colorMultiplier, ctx, err)) return false;
                continue;
            }
            if (!target) {
                err = "unknown colour \"" + k + "\"";
                return false;
            }
            if (!detail::ParseColor(v, *target, err)) return false;
        }
        return true;
    }
    // The clone map is unused: plain assignment copies the whole block and nothing in it is
    // remapped to a cloned object.
    static void Copy(const ColorBlock& s, ColorBlock& d, const CloneMap&) { d = s; }
};

// Reads four floats in the order the braces of RectOffset take them, so the values 4, 8, 2, 6
// become {4, 8, 2, 6}. Unlike the colour codec above, a successful load replaces all four values.
template <>
struct FieldCodec<RectOffset> {
    static bool Load(const nlohmann::json& j, RectOffset& out, LoadContext&, std::string& err) {
        // The numbers land in a local array first, so a failed parse leaves `out` as it was.
        float v[4];
        if (!detail::ParseFloats(j, v, 4, err)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    static void Copy(const RectOffset& s, RectOffset& d, const CloneMap&) { d = s; }
};

// Accepts an option in two forms: a bare string, or an object with "text" and "image", both
// optional. The string "Red" and the object {"text": "Red"} both set out.text to Red and leave
// out.image alone.
template <>
struct FieldCodec<DropdownOption> {
    static bool Load(const nlohmann::json& j, DropdownOption& out, LoadContext& ctx,
                     std::string& err) {
        if (j.is_string()) {
            out.text = j.get<std::string>();
            return true;
        }
        if (!j.is_object()) {
            err = "expected an option text or {\"text\", \"image\"}";
            return false;
        }
        // An empty object passes and changes nothing. An unknown member fails the load, so a
        // misspelling such as "txt" is reported rather than ignored; a member handled before the
        // failure stays changed.
        for (auto& [k, v] : j.items()) {
            if (k == "text") {
                if (!FieldCodec<std::string>::Load(v, out.text, ctx, err)) return false;
            } else if (k == "image") {
                if (!FieldCodec<PicturePtr>::Load(v, out.image, ctx, err)) return false;
            } else {
                err = "unknown option member \"" + k + "\"";
                return false;
            }
        }
        return true;
    }
    static void Copy(const DropdownOption& s, DropdownOption& d, const CloneMap&) { d = s; }
};

namespace {
// Adds the fields that Image, RawImage and Text share through Graphic, so that their registrations
// below keep the same keys. It is a template because each type has its own FieldTable<T>; the
// pointers to Graphic members fit all of them, since a pointer to a base class member converts to
// one of the derived class.
template <class T>
void DescribeGraphic(FieldTable<T>& t) {
    t.Add("color", &Graphic::color).Add("raycastTarget", &Graphic::raycastTarget);
}
// Does the same for the types built on Selectable: Button, InputField, Dropdown and Slider. A
// field added here becomes configurable on all four at once, so check that their own lists do not
// already use its key.
template <class T>
void DescribeSelectable(FieldTable<T>& t) {
    t.Add("interactable", &Selectable::interactable)
        .Add("transition", &Selectable::transition)
        .Add("colors", &Selectable::colors)
        .Add("targetGraphic", &Selectable::targetGraphic)
        .Add("selectOnNext", &Selectable::selectOnNext)
        .Add("selectOnPrevious", &Selectable::selectOnPrevious);
}
}  // namespace

// Registers each built-in type under a name, mostly with a callback that fills its field table by
// pairing a configuration key with a member pointer. The keys do not depend on the C++ names: a
// member can be renamed freely while its string stays, but changing a string changes the key that
// configuration has to use.
void RegisterBuiltinComponents() {
    // call_once allows repeated calls, also from several threads: the first runs the lambda,
    // concurrent callers wait for it to finish, and later calls return at once. If the lambda
    // throws, the flag stays unset and the next call runs it again from the start.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterComponent<Canvas>("Canvas", [](auto& t) {
            t.Add("renderMode", &Canvas::renderMode)
                .Add("sortingOrder", &Canvas::sortingOrder)
                .Add("overrideSorting", &Canvas::overrideSorting);
        });
        RegisterComponent<CanvasScaler>("CanvasScaler", [](auto& t) {
            t.Add("uiScaleMode", &CanvasScaler::uiScaleMode)
                .Add("scaleFactor", &CanvasScaler::scaleFactor)
                .Add("referenceResolution", &CanvasScaler::referenceResolution)
                .Add("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
        });
        RegisterComponent<Image>("Image", [](auto& t) {
            DescribeGraphic(t);
            t.Add("picture", &Image::picture)
                .Add("imageType", &Image::imageType)
                .Add("preserveAspect", &Image::preserveAspect)
                .Add("fillAmount", &Image::fillAmount)
                .Add("border", &Image::border)
                .Add("cornerRadius", &Image::cornerRadius)
                .Add("outlineWidth", &Image::outlineWidth)
                .Add("outlineColor", &Image::outlineColor)
                .Add("shadowSize", &Image::shadowSize)
                .Add("shadowColor", &Image::shadowColor);
        });
        RegisterComponent<RawImage>("RawImage", [](auto& t) {
            DescribeGraphic(t);
            t.Add("texture", &RawImage::texture)
                .Add("uvRect", &RawImage::uvRect)
                .Add("cornerRadius", &RawImage::cornerRadius);
        });
        RegisterComponent<Text>("Text", [](auto& t) {
            DescribeGraphic(t);
            t.Add("text", &Text::text)
                .Add("fontSize", &Text::fontSize)
                .Add("fontStyle", &Text::fontStyle)
                .Add("alignment", &Text::alignment)
                .Add("horizontalOverflow", &Text::horizontalOverflow)
                .Add("verticalOverflow", &Text::verticalOverflow)
                .Add("lineSpacing", &Text::lineSpacing)
                .Add("font", &Text::font);
        });
        RegisterComponent<Mask>("Mask",
                                [](auto& t) { t.Add("showMaskGraphic", &Mask::showMaskGraphic); });
        // A button adds no keys of its own to the shared selectable ones.
        RegisterComponent<Button>("Button", [](auto& t) { DescribeSelectable(t); });
        // The key "text" fills the member initialText, so configuration and C++ use different
        // names here.
        RegisterComponent<InputField>("InputField", [](auto& t) {
            DescribeSelectable(t);
            t.Add("textComponent", &InputField::textComponent)
                .Add("placeholder", &InputField::placeholder)
                .Add("contentType", &InputField::contentType)
                .Add("lineType", &InputField::lineType)
                .Add("characterLimit", &InputField::characterLimit)
                .Add("readOnly", &InputField::readOnly)
                .Add("text", &InputField::initialText);
        });
        // Two keys differ from their members. "template" is a C++ keyword and cannot name a
        // member, hence listTemplate; "value" fills initialValue, as it does for Slider.
        RegisterComponent<Dropdown>("Dropdown", [](auto& t) {
            DescribeSelectable(t);
            t.Add("options", &Dropdown::options)
                .Add("captionText", &Dropdown::captionText)
                .Add("captionImage", &Dropdown::captionImage)
                .Add("template", &Dropdown::listTemplate)
                .Add("value", &Dropdown::initialValue);
        });
        // Described without the shared graphic or selectable helpers, so keys such as "color" or
        // "interactable" are not registered here for this type.
        RegisterComponent<ScrollRect>("ScrollRect", [](auto& t) {
            t.Add("content", &ScrollRect::content)
                .Add("viewport", &ScrollRect::viewport)
                .Add("horizontal", &ScrollRect::horizontal)
                .Add("vertical", &ScrollRect::vertical)
                .Add("movementType", &ScrollRect::movementType)
                .Add("elasticity", &ScrollRect::elasticity)
                .Add("inertia", &ScrollRect::inertia)
                .Add("decelerationRate", &ScrollRect::decelerationRate)
                .Add("scrollSensitivity", &ScrollRect::scrollSensitivity);
        });
        RegisterComponent<GridLayoutGroup>("GridLayoutGroup", [](auto& t) {
            t.Add("padding", &GridLayoutGroup::padding)
                .Add("cellSize", &GridLayoutGroup::cellSize)
                .Add("spacing", &GridLayoutGroup::spacing)
                .Add("startCorner", &GridLayoutGroup::startCorner)
                .Add("startAxis", &GridLayoutGroup::startAxis)
                .Add("childAlignment", &GridLayoutGroup::childAlignment)
                .Add("constraint", &GridLayoutGroup::constraint)
                .Add("constraintCount", &GridLayoutGroup::constraintCount);
        });
        RegisterComponent<Slider>("Slider", [](auto& t) {
            DescribeSelectable(t);
            t.Add("minValue", &Slider::minValue)
                .Add("maxValue", &Slider::maxValue)
                .Add("wholeNumbers", &Slider::wholeNumbers)
                .Add("direction", &Slider::direction)
                .Add("fillRect", &Slider::fillRect)
                .Add("handleRect", &Slider::handleRect)
                .Add("value", &Slider::initialValue);
        });
        // Registered by name alone: with no callback, no configurable fields are described here.
        // MeshRenderer below is the same.
        RegisterComponent<EventTrigger>("EventTrigger");
        RegisterComponent<Camera>("Camera", [](auto& t) {
            t.Add("fieldOfView", &Camera::fieldOfView)
                .Add("orthographic", &Camera::orthographic)
                .Add("orthographicSize", &Camera::orthographicSize)
                .Add("nearClipPlane", &Camera::nearClipPlane)
                .Add("farClipPlane", &Camera::farClipPlane)
                .Add("backgroundColor", &Camera::backgroundColor)
                .Add("depth", &Camera::depth);
        });
        RegisterComponent<MeshRenderer>("MeshRenderer");
        RegisterComponent<VideoPlayer>("VideoPlayer", [](auto& t) {
            t.Add("url", &VideoPlayer::url)
                .Add("playOnAwake", &VideoPlayer::playOnAwake)
                .Add("isLooping", &VideoPlayer::isLooping);
        });
        RegisterComponent<WebView>("WebView", [](auto& t) { t.Add("url", &WebView::url); });
        RegisterComponent<TreeView>("TreeView", [](auto& t) {
            t.Add("content", &TreeView::content)
                .Add("itemTemplate", &TreeView::itemTemplate)
                .Add("itemHeight", &TreeView::itemHeight)
                .Add("indent", &TreeView::indent);
        });
    });
}

}  // namespace host
