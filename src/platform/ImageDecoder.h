#pragma once
// Decodes downloaded picture files (JPEG, PNG, WebP, GIF: the first frame) into RGBA pixel
// buffers with SDL2_image. The format is told by the file's first bytes, never by its name.
// Any input, however truncated or hostile, ends in a picture or an error text. Safe to call
// from several threads at once; needs no SDL video.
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

class ImageDecoder {
  public:
    // Pictures larger than this (either side, or in total pixels) are refused before decoding.
    static constexpr int kMaxSide = 16384;
    static constexpr std::int64_t kMaxPixels = 64LL * 1024 * 1024;
    // Files larger than this are refused.
    static constexpr std::size_t kMaxFileBytes = 256u * 1024 * 1024;

    // Starts SDL_image and caps the size of SDL's single allocations (see kMaxPixels). Runs
    // by itself on the first decoding; the program calls it early on the main thread, before
    // other threads use SDL, because it installs SDL's memory functions.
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

    static DecodedImage Decode(std::span<const std::uint8_t> bytes);
    static DecodedImage DecodeFile(const std::filesystem::path& file);
};

}  // namespace platform
