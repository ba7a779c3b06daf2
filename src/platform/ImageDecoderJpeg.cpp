// JPEG through TurboJPEG, at full size or scaled by 1/2, 1/4 or 1/8 for pictures shown small.
#include <turbojpeg.h>

#include <memory>
#include <string_view>

#include "platform/ImageDecoderCodecs.h"

namespace platform::image_codecs {
namespace {

struct HandleDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};

std::string TjError(void* handle, const char* what) {
    return std::string(what) + ": " + tjGetErrorStr2(handle);
}

// The coarsest of 1/8, 1/4, 1/2 that still covers the target; full size without a target.
tjscalingfactor ChooseScale(int width, int height, const DecodeOptions& options) {
    const tjscalingfactor full{1, 1};
    if (options.targetWidth <= 0 && options.targetHeight <= 0) return full;
    for (const tjscalingfactor factor :
         {tjscalingfactor{1, 8}, tjscalingfactor{1, 4}, tjscalingfactor{1, 2}}) {
        if (TJSCALED(width, factor) >= options.targetWidth &&
            TJSCALED(height, factor) >= options.targetHeight)
            return factor;
    }
    return full;
}

// Adobe CMYK (stored inverted, as nearly every CMYK JPEG is), in place into RGBA.
void CmykToRgba(PixelBuffer& picture) {
    std::uint8_t* p = picture.rgba.data();
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        const unsigned k = p[i + 3];
        p[i] = static_cast<std::uint8_t>(p[i] * k / 255);
        p[i + 1] = static_cast<std::uint8_t>(p[i + 1] * k / 255);
        p[i + 2] = static_cast<std::uint8_t>(p[i + 2] * k / 255);
        p[i + 3] = 255;
    }
}

}  // namespace

DecodedImage DecodeJpeg(Bytes bytes, const image_headers::JpegHeader& header,
                        const DecodeOptions& options) {
    std::unique_ptr<void, HandleDeleter> handle(tjInitDecompress());
    if (!handle) return Fail("cannot start the JPEG decoder");
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()),
                            &width, &height, &subsampling, &colorspace) != 0)
        return Fail(TjError(handle.get(), "cannot read the JPEG header"));
    if (!ImageDecoder::WithinLimits({width, height})) return Fail("JPEG picture too large");
    if (header.progressive) {
        // A progressive picture keeps every coefficient (64 of 2 bytes per 8 x 8 block and
        // component; counted here as if no component were subsampled) until its last scan.
        const std::uint64_t blocks =
            std::uint64_t((width + 7) / 8) * std::uint64_t((height + 7) / 8);
        const std::uint64_t work = blocks * 128 * std::uint64_t(header.components);
        if (work > ImageDecoder::kMaxWorkBytes)
            return Fail("progressive JPEG needs too much memory to decode");
    }

    const tjscalingfactor scale = ChooseScale(width, height, options);
    const int outWidth = TJSCALED(width, scale);
    const int outHeight = TJSCALED(height, scale);
    DecodedImage out = NewPicture(outWidth, outHeight, "JPEG");
    if (!out) return out;
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    // TJFLAG_LIMITSCANS: a progressive file of thousands of tiny scans is refused instead of
    // taking minutes.
    const int rc =
        tjDecompress2(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()),
                      out.image->rgba.data(), outWidth, 0, outHeight, cmyk ? TJPF_CMYK : TJPF_RGBA,
                      TJFLAG_LIMITSCANS);
    // A warning (extraneous bytes, a corrupt stretch of data) leaves a whole picture, as every
    // viewer shows it, unless the data ran out before the picture did: that part would be grey.
    if (rc != 0) {
        const bool warning = tjGetErrorCode(handle.get()) == TJERR_WARNING;
        const std::string_view text = tjGetErrorStr2(handle.get());
        if (!warning || text.find("remature end") != std::string_view::npos)
            return Fail(TjError(handle.get(), "cannot decode JPEG picture"));
    }
    if (cmyk) CmykToRgba(*out.image);
    return out;
}

}  // namespace platform::image_codecs
