/*
 * Sizes images to their source pixels and measures text through the current TextMeasurer.
 */
#include "host/Graphics.h"

#include "host/ViewObject.h"

namespace host {

void Image::SetNativeSize() {
    // Without a picture or a view object the size stays as it is.
    if (picture && viewObject())
        viewObject()->SetSizeWithCurrentAnchors(
            {static_cast<float>(picture->width()), static_cast<float>(picture->height())});
}

void RawImage::SetNativeSize() {
    if (!viewObject()) return;
    // The render texture decides the size when both are set, as it is the one shown.
    if (renderTexture) {
        viewObject()->SetSizeWithCurrentAnchors({static_cast<float>(renderTexture->width()),
                                                 static_cast<float>(renderTexture->height())});
    } else if (texture) {
        viewObject()->SetSizeWithCurrentAnchors(
            {static_cast<float>(texture->width()), static_cast<float>(texture->height())});
    }
}

TextStyle Text::Style() const {
    TextStyle s;
    s.fontSize = fontSize;
    s.fontStyle = fontStyle;
    s.lineSpacing = lineSpacing;
    s.font = font;
    return s;
}

float Text::preferredHeight() const {
    float width = viewObject() ? viewObject()->rect().width : 0;
    // A wrap width of 0 asks for unwrapped text, which is also the result when there is no view
    // object.
    float wrap = horizontalOverflow == HorizontalOverflow::Wrap ? width : 0;
    return TextMeasurer::Current().Measure(text, Style(), wrap).y;
}

float Text::preferredWidth() const {
    return TextMeasurer::Current().Measure(text, Style(), 0).x;
}

}  // namespace host
