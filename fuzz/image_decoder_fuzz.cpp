// libFuzzer target: picture decoding must end on every input with a picture of consistent
// size within the bounds, or an error text; a JPEG is also decoded scaled for a small target,
// which gives a picture no larger than the full one that still covers the target.
#include "platform/ImageDecoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(const platform::DecodedImage& decoded) {
    if (!decoded) {
        if (decoded.error.empty()) std::abort();
        return;
    }
    const auto& image = *decoded.image;
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != std::size_t(image.width) * image.height * 4)
        std::abort();
    if (!platform::ImageDecoder::WithinLimits({image.width, image.height})) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto full = platform::ImageDecoder::Decode(bytes);
    Check(full);
    if (platform::ImageDecoder::Sniff(bytes) != platform::ImageFormat::Jpeg) return 0;
    const platform::DecodeOptions target{24, 16};
    const auto scaled = platform::ImageDecoder::Decode(bytes, target);
    Check(scaled);
    if (full && scaled) {
        const auto& f = *full.image;
        const auto& s = *scaled.image;
        if (s.width > f.width || s.height > f.height) std::abort();
        if (s.width < std::min(f.width, target.targetWidth) ||
            s.height < std::min(f.height, target.targetHeight))
            std::abort();
    }
    return 0;
}
