// WebP through libwebp (lossy and lossless; an animation is refused), to RGBA with straight
// alpha.
#include <webp/decode.h>

#include "platform/ImageDecoderCodecs.h"

namespace platform::image_codecs {

DecodedImage DecodeWebP(Bytes bytes) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return Fail("cannot start the WebP decoder");
    if (WebPGetFeatures(bytes.data(), bytes.size(), &config.input) != VP8_STATUS_OK)
        return Fail("cannot read the WebP header");
    if (config.input.has_animation) return Fail("animated WebP pictures are not shown");
    DecodedImage out = NewPicture(config.input.width, config.input.height, "WebP");
    if (!out) return out;
    PixelBuffer& picture = *out.image;
    // The decoder writes straight into the picture's own buffer, so no copy follows. `out` must
    // therefore stay alive and its pixel storage must not be resized until WebPDecode returns.
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = picture.rgba.data();
    // Bytes per row at four per pixel: a picture 100 wide has a stride of 400.
    config.output.u.RGBA.stride = picture.width * 4;
    config.output.u.RGBA.size = picture.rgba.size();
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    // Runs before the status check so that both outcomes pass through it; memory marked external
    // is left alone.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        return Fail("cannot decode WebP picture (status " + std::to_string(int(status)) + ")");
    return out;
}

}  // namespace platform::image_codecs
