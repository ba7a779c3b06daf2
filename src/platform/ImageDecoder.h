#pragma once
// Decodes downloaded picture files (JPEG, PNG, WebP, GIF: the first frame) into RGBA pixel
// buffers with the format libraries themselves: TurboJPEG, libspng, libwebp and giflib. The
// format is told by the file's first bytes, never by its name. Every decoder is bounded before
// it allocates: the file in bytes, the picture in pixels (width x height x 4 checked before any
// pixel buffer), the decoder's own working memory, and the blocks a GIF may hold before its
// first frame. Any input, however truncated or hostile, ends in a picture or an error text.
// Holds no global state: safe to call from several threads at once.
#include "platform/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class ImageFormat { Unknown, Jpeg, Png, Gif, WebP };

std::string_view ImageFormatName(ImageFormat format);

struct DecodedImage {
    std::optional<PixelBuffer> image;
    std::string error;  // set when image is empty

    explicit operator bool() const { return image.has_value(); }
};

// How a picture will be shown. With a target size, a JPEG is decoded at 1/2, 1/4 or 1/8 of
// its size, the smallest of these that still covers the target in both directions (a zero
// side covers anything); other formats, and JPEGs without a target, decode at full size.
// With `maxSide`, a picture with a longer side is reduced to fit it (aspect kept, sides
// rounded, at least 1): a JPEG first by the scaled decoding above, then every format by
// averaging the source pixels each output pixel covers (weighted by alpha, so transparent
// pixels lend no colour), on the decoding thread.
struct DecodeOptions {
    int targetWidth = 0;
    int targetHeight = 0;
    int maxSide = 0;  // 0: no bound
};

class ImageDecoder {
  public:
    // Pictures larger than this (either side, or in total pixels) are refused before decoding.
    static constexpr int kMaxSide = 16384;
    static constexpr std::int64_t kMaxPixels = 64LL * 1024 * 1024;
    // Files larger than this are refused.
    static constexpr std::size_t kMaxFileBytes = 256u * 1024 * 1024;
    // The working memory a decoder may take besides the picture it returns (the coefficient
    // buffers of a progressive JPEG; the ancillary chunks a PNG decoder keeps).
    static constexpr std::size_t kMaxWorkBytes = 256u * 1024 * 1024;
    // The blocks (extensions) a GIF may hold before its first frame.
    static constexpr int kMaxGifBlocks = 4096;

    // The decoders need no global setup; callers that prepare things at start may call this
    // and it does nothing.
    static void Initialize();

    static ImageFormat Sniff(std::span<const std::uint8_t> bytes);
    static bool IsGif(std::span<const std::uint8_t> bytes);

    // The picture's width and height as its header states them, without decoding; nullopt
    // when the header is missing, truncated or inconsistent.
    struct Size {
        int width = 0;
        int height = 0;
    };
    static std::optional<Size> ReadSize(std::span<const std::uint8_t> bytes);
    // Whether a picture of this size is within kMaxSide and kMaxPixels.
    static bool WithinLimits(Size size);

    // `picture` reduced to width x height (each at most its own side) by averaging, as
    // DecodeOptions::maxSide does.
    static PixelBuffer Reduce(const PixelBuffer& picture, int width, int height);
    // The size a width x height picture is reduced to under `maxSide` (itself when it fits or
    // maxSide is 0).
    static Size BoundedSize(Size size, int maxSide);

    static DecodedImage Decode(std::span<const std::uint8_t> bytes,
                               const DecodeOptions& options = {});
    static DecodedImage DecodeFile(const std::filesystem::path& file,
                                   const DecodeOptions& options = {});

  private:
    // Decode without the maxSide reduction (a JPEG still scaled towards it).
    static DecodedImage DecodeWhole(std::span<const std::uint8_t> bytes,
                                    const DecodeOptions& options);
};

}  // namespace platform
