// PNG through libspng, every bit depth and colour type to 8-bit RGBA.
#include <spng.h>

#include <memory>

#include "platform/ImageDecoderCodecs.h"

namespace platform::image_codecs {
namespace {

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// One ancillary chunk (text, colour profile …) and all of them together; the picture data
// (IDAT) is bounded by the picture's size instead.
constexpr std::size_t kMaxChunkBytes = 16u * 1024 * 1024;
constexpr std::size_t kMaxChunkCacheBytes = ImageDecoder::kMaxWorkBytes / 4;
constexpr int kMaxChunks = 4096;

std::string SpngError(int rc, const char* what) {
    return std::string(what) + ": " + spng_strerror(rc);
}

}  // namespace

DecodedImage DecodePng(Bytes bytes) {
    std::unique_ptr<spng_ctx, ContextDeleter> ctx(spng_ctx_new(0));
    if (!ctx) return Fail("cannot start the PNG decoder");
    spng_set_image_limits(ctx.get(), ImageDecoder::kMaxSide, ImageDecoder::kMaxSide);
    spng_set_chunk_limits(ctx.get(), kMaxChunkBytes, kMaxChunkCacheBytes);
    spng_set_option(ctx.get(), SPNG_CHUNK_COUNT_LIMIT, kMaxChunks);
    // As most viewers: a damaged picture chunk is an error, a damaged ancillary one is skipped.
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    if (int rc = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()))
        return Fail(SpngError(rc, "cannot read PNG picture"));
    spng_ihdr ihdr{};
    if (int rc = spng_get_ihdr(ctx.get(), &ihdr))
        return Fail(SpngError(rc, "cannot read the PNG header"));
    if (ihdr.width > std::uint32_t(ImageDecoder::kMaxSide) ||
        ihdr.height > std::uint32_t(ImageDecoder::kMaxSide))
        return Fail("PNG picture too large");
    const int width = int(ihdr.width), height = int(ihdr.height);
    std::size_t size = 0;
    if (int rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size))
        return Fail(SpngError(rc, "cannot decode PNG picture"));
    DecodedImage out = NewPicture(width, height, "PNG");
    if (!out) return out;
    if (size != out.image->rgba.size()) return Fail("PNG picture has an inconsistent size");
    if (int rc = spng_decode_image(ctx.get(), out.image->rgba.data(), size, SPNG_FMT_RGBA8,
                                   SPNG_DECODE_TRNS))
        return Fail(SpngError(rc, "cannot decode PNG picture"));
    return out;
}

}  // namespace platform::image_codecs
