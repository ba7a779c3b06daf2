#pragma once
// Drawn elements: Image and RawImage (tinted, alpha-blended pictures), Text, and Mask (clips
// its children to its rectangle). Drawing itself belongs to the renderer.
#include <string>

#include "host/Component.h"
#include "host/Math.h"
#include "host/Picture.h"
#include "host/TextMeasure.h"

namespace host {

class Graphic : public Component {
  public:
    Color color = Color::White();
    bool raycastTarget = true;
    // Multiplier set at run time by a Selectable that uses this graphic for its state tint.
    Color tint = Color::White();
    Color EffectiveColor() const { return color * tint; }
};

class Image : public Graphic {
  public:
    enum class Type { Simple, Sliced, Filled };
    PicturePtr picture;
    Type imageType = Type::Simple;
    bool preserveAspect = false;
    float fillAmount = 1;
    // Sliced: the picture's border widths in its pixels, x = left, y = bottom, width = right,
    // height = top. The corners are drawn unscaled, the edges stretch along one axis and the
    // centre along both.
    Rect border;
    // Rounded corners and an outline, in reference pixels (0: none).
    float cornerRadius = 0;
    float outlineWidth = 0;
    Color outlineColor = Color(0, 0, 0, 0.12f);
    // A soft shadow under the element (0: none).
    float shadowSize = 0;
    Color shadowColor = Color(0, 0, 0, 0.10f);

    // Makes the rectangle the picture's own size.
    void SetNativeSize();
};

class RawImage : public Graphic {
  public:
    PicturePtr texture;
    RenderTexturePtr renderTexture;  // shown instead of `texture` when set
    Rect uvRect{0, 0, 1, 1};
    float cornerRadius = 0;
    void SetNativeSize();
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
  public:
    enum class HorizontalOverflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };

    std::string text;
    int fontSize = 28;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
    float lineSpacing = 1.0f;
    std::string font;  // "" the UI font, "Icons" the icon font

    Text() { raycastTarget = false; }
    TextStyle Style() const;
    // Height of the text wrapped at the current width (the layout code's preferred height).
    float preferredHeight() const;
    float preferredWidth() const;
};

class Mask : public Component {
  public:
    bool showMaskGraphic = true;
};

}  // namespace host
