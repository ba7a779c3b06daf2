// libFuzzer target: picture decoding must end on every input with a picture of consistent
// size or an error text.
#include "platform/ImageDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto decoded = platform::ImageDecoder::Decode({data, size});
    if (decoded) {
        const auto& image = *decoded.image;
        if (image.width <= 0 || image.height <= 0 ||
            image.rgba.size() != std::size_t(image.width) * image.height * 4) {
            std::abort();
        }
    } else if (decoded.error.empty()) {
        std::abort();
    }
    return 0;
}
