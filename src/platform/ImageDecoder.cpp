/*
 * Tells a picture's format from its first bytes, checks its stated size and its completeness,
 * hands it to the matching codec and shrinks the result when a longest side is given. DecodeFile
 * loads the bytes and calls Decode, which runs DecodeWhole and then, if needed, Reduce.
 * DecodeWhole puts its checks before the codec call, so no pixels are decoded for a picture that
 * is too large or cut off. Failures travel as a DecodedImage with an error text and no picture.
 */
#include "platform/ImageDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/ImageDecoderCodecs.h"
#include "platform/ImageDecoderHeaders.h"

namespace platform {
namespace {

using Bytes = std::span<const std::uint8_t>;
using image_codecs::Fail;
using image_headers::StartsWith;

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

}  // namespace

std::string_view ImageFormatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::Jpeg:
            return "JPEG";
        case ImageFormat::Png:
            return "PNG";
        case ImageFormat::Gif:
            return "GIF";
        case ImageFormat::WebP:
            return "WebP";
        case ImageFormat::Unknown:
            break;
    }
    return "unknown";
}

void ImageDecoder::Initialize() {}

bool ImageDecoder::IsGif(Bytes bytes) {
    return StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a");
}

ImageFormat ImageDecoder::Sniff(Bytes bytes) {
    if (StartsWith(bytes, "\xff\xd8\xff")) return ImageFormat::Jpeg;
    if (StartsWith(bytes, kPngSignature)) return ImageFormat::Png;
    if (IsGif(bytes)) return ImageFormat::Gif;
    // RIFF is a container that other formats use too, so WebP also needs its own tag at offset 8,
    // after the chunk size.
    if (StartsWith(bytes, "RIFF") && StartsWith(bytes, "WEBP", 8)) return ImageFormat::WebP;
    return ImageFormat::Unknown;
}

std::optional<ImageDecoder::Size> ImageDecoder::ReadSize(Bytes bytes) {
    switch (Sniff(bytes)) {
        case ImageFormat::Jpeg:
            if (auto header = image_headers::JpegInspect(bytes)) return header->size;
            return std::nullopt;
        case ImageFormat::Png:
            return image_headers::PngSize(bytes);
        case ImageFormat::Gif:
            // The frame's size, not the screen's, because the first frame alone is what Decode
            // returns.
            if (auto sizes = image_headers::GifHeader(bytes)) return sizes->frame;
            return std::nullopt;
        case ImageFormat::WebP:
            return image_headers::WebPSize(bytes);
        case ImageFormat::Unknown:
            break;
    }
    return std::nullopt;
}

// The product is taken in 64 bits. 16384 x 4096 is exactly kMaxPixels (67108864) and passes; 16384
// x 16384 has allowed sides but four times the pixels and fails.
bool ImageDecoder::WithinLimits(Size s) {
    return s.width > 0 && s.height > 0 && s.width <= kMaxSide && s.height <= kMaxSide &&
           std::int64_t(s.width) * s.height <= kMaxPixels;
}

// 4000 x 3000 under 1000 has scale 0.25 and gives 1000 x 750. 5000 x 2 gives 1000 x 1: the short
// side rounds from 0.4 to 0 and is lifted to 1.
ImageDecoder::Size ImageDecoder::BoundedSize(Size size, int maxSide) {
    const int longer = std::max(size.width, size.height);
    if (maxSide <= 0 || longer <= maxSide) return size;
    const double scale = static_cast<double>(maxSide) / longer;
    auto side = [&](int v) {
        return std::clamp(static_cast<int>(std::lround(v * scale)), 1, maxSide);
    };
    return {side(size.width), side(size.height)};
}

// Averages the block of source pixels that each output pixel covers. Sizes beyond the source are
// clamped to it, so this never enlarges; an empty source gives an empty result.
PixelBuffer ImageDecoder::Reduce(const PixelBuffer& src, int width, int height) {
    width = std::clamp(width, 1, std::max(1, src.width));
    height = std::clamp(height, 1, std::max(1, src.height));
    PixelBuffer out;
    if (src.Empty()) return out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    // Source columns [x0, x1) of each output column; rows likewise.
    std::vector<int> columns(static_cast<std::size_t>(width) + 1);
    // Neighbouring blocks share a bound, so no source column is skipped or counted twice: 5
    // columns into 2 give bounds 0, 2, 5 and blocks of 2 and 3.
    for (int x = 0; x <= width; ++x)
        columns[x] = static_cast<int>(static_cast<std::int64_t>(x) * src.width / width);
    // Per output pixel: red, green and blue, each times alpha, then alpha itself. One opaque white
    // pixel adds 65025 to a colour sum, so 32 bits would overflow after about 66000 pixels.
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        const int y0 = static_cast<int>(static_cast<std::int64_t>(y) * src.height / height);
        // The output is no taller than the source, so a block has at least one row; the division
        // by n below depends on that.
        const int y1 = std::max(
            y0 + 1, static_cast<int>(static_cast<std::int64_t>(y + 1) * src.height / height));
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = y0; sy < y1; ++sy) {
            const std::uint8_t* row = src.At(0, sy);
            for (int x = 0; x < width; ++x) {
                std::uint64_t* acc = &sums[static_cast<std::size_t>(x) * 4];
                const int x1 = std::max(columns[x] + 1, columns[x + 1]);
                for (int sx = columns[x]; sx < x1; ++sx) {
                    const std::uint8_t* p = row + static_cast<std::size_t>(sx) * 4;
                    const std::uint64_t a = p[3];
                    acc[0] += p[0] * a;
                    acc[1] += p[1] * a;
                    acc[2] += p[2] * a;
                    acc[3] += a;
                }
            }
        }
        std::uint8_t* dst = out.rgba.data() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const std::uint64_t* acc = &sums[static_cast<std::size_t>(x) * 4];
            const std::uint64_t n =
                static_cast<std::uint64_t>(y1 - y0) *
                static_cast<std::uint64_t>(std::max(columns[x] + 1, columns[x + 1]) - columns[x]);
            // Colour is divided by the alpha sum, alpha by the pixel count. An opaque red pixel
            // averaged with a clear one keeps red 255 and gets alpha (255 + 1) / 2 = 128. A block
            // with no alpha at all becomes black, which avoids dividing by zero.
            const std::uint64_t alpha = acc[3];
            for (int c = 0; c < 3; ++c)
                dst[x * 4 + c] =
                    alpha ? static_cast<std::uint8_t>((acc[c] + alpha / 2) / alpha) : 0;
            dst[x * 4 + 3] = static_cast<std::uint8_t>((alpha + n / 2) / n);
        }
    }
    return out;
}

DecodedImage ImageDecoder::Decode(Bytes bytes, const DecodeOptions& options) {
    DecodedImage decoded = DecodeWhole(bytes, options);
    if (decoded && options.maxSide > 0) {
        PixelBuffer& picture = *decoded.image;
        // Measured on the decoded picture, since a JPEG may come back scaled already: 4000 x 3000
        // decoded at 1/4 is 1000 x 750 and needs no Reduce under a maxSide of 1000.
        const Size bounded = BoundedSize({picture.width, picture.height}, options.maxSide);
        if (bounded.width != picture.width || bounded.height != picture.height)
            picture = Reduce(picture, bounded.width, bounded.height);
    }
    return decoded;
}

DecodedImage ImageDecoder::DecodeWhole(Bytes bytes, const DecodeOptions& given) {
    const ImageFormat format = Sniff(bytes);
    if (format == ImageFormat::Unknown) return Fail("not a picture (unknown format)");
    if (bytes.size() > kMaxFileBytes) return Fail("picture file too large");
    const std::string name(ImageFormatName(format));

    // (A JPEG's header is walked once, for its size and the rest.)
    const auto jpeg =
        format == ImageFormat::Jpeg ? image_headers::JpegInspect(bytes) : std::nullopt;
    // A JPEG that fails inspection goes to ReadSize, which fails the same way. Past the next
    // check, jpeg therefore holds a value whenever the format is Jpeg.
    const auto size = jpeg ? std::optional(jpeg->size) : ReadSize(bytes);
    if (!size) return Fail(name + " header missing or truncated");
    if (!WithinLimits(*size)) return Fail(name + " picture too large");
    DecodeOptions options = given;
    if (options.maxSide > 0) {
        // The JPEG decoder's own scaling takes what it can of the reduction: it then covers
        // the bounded size, or the target where that is smaller.
        const Size bounded = BoundedSize(*size, options.maxSide);
        if (bounded.width != size->width || bounded.height != size->height) {
            // A target side of 0 means not set and would win the min, so the bound replaces it.
            // For 4000 x 3000 with maxSide 1000, a target of 500 x 0 becomes 500 x 750.
            options.targetWidth = options.targetWidth > 0
                                      ? std::min(options.targetWidth, bounded.width)
                                      : bounded.width;
            options.targetHeight = options.targetHeight > 0
                                       ? std::min(options.targetHeight, bounded.height)
                                       : bounded.height;
        }
    }
    switch (format) {
        case ImageFormat::Jpeg:
            // Leaving the switch leads to the "truncated" error at the end; the other formats use
            // the same way out.
            if (!jpeg->complete) break;
            return image_codecs::DecodeJpeg(bytes, *jpeg, options);
        case ImageFormat::Png:
            if (!image_headers::PngComplete(bytes)) break;
            return image_codecs::DecodePng(bytes);
        case ImageFormat::Gif: {
            // ReadSize has already read this header from the same bytes, so gif holds a value
            // here.
            const auto gif = image_headers::GifHeader(bytes);
            // The size checked above was the frame's; the screen states its own, which gets the
            // same limits.
            if (!WithinLimits(gif->screen)) return Fail("GIF screen too large");
            if (!gif->complete) break;
            return image_codecs::DecodeGif(bytes);
        }
        case ImageFormat::WebP:
            if (!image_headers::WebPComplete(bytes)) break;
            return image_codecs::DecodeWebP(bytes);
        case ImageFormat::Unknown:
            break;
    }
    // The libraries would fill a cut-off picture with grey and call it a success.
    return Fail(name + " picture is truncated");
}

DecodedImage ImageDecoder::DecodeFile(const std::filesystem::path& file,
                                      const DecodeOptions& options) {
    std::error_code ec;
    // The error_code form does not throw; a missing path or a directory simply answers false.
    if (!std::filesystem::is_regular_file(file, ec)) return Fail("no picture file");
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail("cannot open picture file");
    std::vector<std::uint8_t> bytes;
    constexpr std::size_t kChunk = 64 * 1024;
    while (in) {
        const std::size_t old = bytes.size();
        // Tested before growing, so the buffer passes the limit by one chunk at most. The last
        // chunk ends the loop without another test here; DecodeWhole checks the size again.
        if (old > kMaxFileBytes) return Fail("picture file too large");
        bytes.resize(old + kChunk);
        in.read(reinterpret_cast<char*>(bytes.data() + old), kChunk);
        // Cuts the buffer back to what was read. The short read at the end of the file also puts
        // the stream in a failed state, which ends the loop.
        bytes.resize(old + static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end sets only the eof and fail bits, so bad() means a real read error.
    if (in.bad()) return Fail("cannot read picture file");
    return Decode(bytes, options);
}

namespace image_codecs {

DecodedImage Fail(std::string error) {
    return {std::nullopt, std::move(error)};
}

// The check comes before the allocation, which bounds the buffer to 67108864 x 4 = 268435456 bytes
// whatever size a file claims.
DecodedImage NewPicture(int width, int height, std::string_view format) {
    if (!ImageDecoder::WithinLimits({width, height}))
        return Fail(std::string(format) + " picture too large");
    PixelBuffer out;
    out.width = width;
    out.height = height;
    out.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    return {std::move(out), {}};
}

}  // namespace image_codecs
}  // namespace platform
