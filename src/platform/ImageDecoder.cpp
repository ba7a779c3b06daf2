#include "platform/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>

namespace platform {
namespace {

using Bytes = std::span<const std::uint8_t>;

bool StartsWith(Bytes bytes, std::string_view prefix, std::size_t offset = 0) {
    return bytes.size() >= offset + prefix.size() &&
           std::memcmp(bytes.data() + offset, prefix.data(), prefix.size()) == 0;
}

unsigned Be16(Bytes b, std::size_t at) {
    return (unsigned(b[at]) << 8) | b[at + 1];
}
std::uint32_t Be32(Bytes b, std::size_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
           (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}
unsigned Le16(Bytes b, std::size_t at) {
    return b[at] | (unsigned(b[at + 1]) << 8);
}
std::uint32_t Le24(Bytes b, std::size_t at) {
    return b[at] | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16);
}
std::uint32_t Le32(Bytes b, std::size_t at) {
    return Le24(b, at) | (std::uint32_t(b[at + 3]) << 24);
}

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

std::optional<ImageDecoder::Size> PngSize(Bytes b) {
    // Signature, then the IHDR chunk: length 13, type, width, height (big-endian).
    if (b.size() < 24 || Be32(b, 8) != 13 || !StartsWith(b, "IHDR", 12)) return std::nullopt;
    const std::uint32_t w = Be32(b, 16), h = Be32(b, 20);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
    return ImageDecoder::Size{int(w), int(h)};
}

// Whether the chunks run whole up to the IEND chunk.
bool PngComplete(Bytes b) {
    std::size_t pos = 8;
    while (b.size() - pos >= 12) {
        const std::uint32_t length = Be32(b, pos);
        if (length > b.size() - pos - 12) return false;
        if (StartsWith(b, "IEND", pos + 4)) return true;
        pos += 12 + length;
    }
    return false;
}

struct JpegHeader {
    ImageDecoder::Size size;
    bool complete = false;  // an end-of-image marker follows the first scan
};

std::optional<JpegHeader> JpegInspect(Bytes b) {
    // Walk the marker segments after SOI: the frame header (SOFn) gives the size; the first
    // scan (SOS) starts the entropy-coded data, in which 0xff is always stuffed, so the next
    // 0xff 0xd9 after it is the end-of-image marker.
    std::optional<JpegHeader> header;
    std::size_t pos = 2;
    while (pos < b.size()) {
        if (b[pos] != 0xff) return std::nullopt;
        while (pos < b.size() && b[pos] == 0xff) ++pos;  // fill bytes
        if (pos >= b.size()) return std::nullopt;
        const std::uint8_t marker = b[pos++];
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;  // no length
        if (marker == 0x00 || marker == 0xd8 || marker == 0xd9) return std::nullopt;
        if (pos + 2 > b.size()) return std::nullopt;
        const unsigned length = Be16(b, pos);
        if (length < 2 || pos + length > b.size()) return std::nullopt;
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame && !header) {
            if (length < 8) return std::nullopt;
            const unsigned h = Be16(b, pos + 3), w = Be16(b, pos + 5);
            if (w == 0 || h == 0) return std::nullopt;
            header = JpegHeader{{int(w), int(h)}, false};
        }
        pos += length;
        if (marker == 0xda) {  // start of scan
            if (!header) return std::nullopt;
            for (std::size_t i = pos; i + 1 < b.size(); ++i) {
                if (b[i] == 0xff && b[i + 1] == 0xd9) {
                    header->complete = true;
                    break;
                }
            }
            return header;
        }
    }
    return std::nullopt;
}

// GIF: the logical screen and the first image descriptor (the frame that is decoded).
struct GifSizes {
    ImageDecoder::Size screen, frame;
    bool complete = false;  // the first frame's image data is there up to its terminator
};

std::optional<GifSizes> GifHeader(Bytes b) {
    if (b.size() < 13) return std::nullopt;
    GifSizes sizes;
    sizes.screen = {int(Le16(b, 6)), int(Le16(b, 8))};
    std::size_t pos = 13;
    if (b[10] & 0x80) pos += 3u << ((b[10] & 7) + 1);  // global colour table
    while (pos < b.size()) {
        const std::uint8_t block = b[pos++];
        if (block == 0x21) {  // extension: label, then data sub-blocks up to an empty one
            if (pos >= b.size()) return std::nullopt;
            ++pos;
            for (;;) {
                if (pos >= b.size()) return std::nullopt;
                const std::uint8_t length = b[pos++];
                if (length == 0) break;
                pos += length;
            }
        } else if (block == 0x2c) {  // image descriptor: left, top, width, height, flags
            if (pos + 9 > b.size()) return std::nullopt;
            sizes.frame = {int(Le16(b, pos + 4)), int(Le16(b, pos + 6))};
            if (sizes.frame.width == 0 || sizes.frame.height == 0) return std::nullopt;
            const std::uint8_t flags = b[pos + 8];
            pos += 9;
            if (flags & 0x80) pos += 3u << ((flags & 7) + 1);  // local colour table
            pos += 1;                                          // LZW minimum code size
            for (;;) {
                if (pos >= b.size()) return sizes;
                const std::uint8_t length = b[pos++];
                if (length == 0) break;
                pos += length;
            }
            sizes.complete = true;
            return sizes;
        } else {
            return std::nullopt;  // the trailer (0x3b) before any frame, or garbage
        }
    }
    return std::nullopt;
}

// Whether the RIFF container is as long as its header says.
bool WebPComplete(Bytes b) {
    return b.size() >= 12 && Le32(b, 4) <= b.size() - 8;
}

std::optional<ImageDecoder::Size> WebPSize(Bytes b) {
    if (b.size() < 30) return std::nullopt;
    const std::uint32_t chunkSize = Le32(b, 16);
    if (chunkSize > b.size() - 20) return std::nullopt;
    Bytes payload = b.subspan(20, chunkSize);
    if (StartsWith(b, "VP8 ", 12)) {
        // Frame tag (3 bytes, key frame when bit 0 is clear), start code, 14-bit sizes.
        if (payload.size() < 10 || (payload[0] & 1) != 0) return std::nullopt;
        if (payload[3] != 0x9d || payload[4] != 0x01 || payload[5] != 0x2a) return std::nullopt;
        const unsigned w = Le16(payload, 6) & 0x3fff, h = Le16(payload, 8) & 0x3fff;
        if (w == 0 || h == 0) return std::nullopt;
        return ImageDecoder::Size{int(w), int(h)};
    }
    if (StartsWith(b, "VP8L", 12)) {
        // Signature 0x2f, then width - 1 and height - 1 in 14 bits each.
        if (payload.size() < 5 || payload[0] != 0x2f) return std::nullopt;
        const std::uint32_t bits = Le32(payload, 1);
        return ImageDecoder::Size{int((bits & 0x3fff) + 1), int(((bits >> 14) & 0x3fff) + 1)};
    }
    if (StartsWith(b, "VP8X", 12)) {
        // Flags, 3 reserved bytes, canvas width - 1 and height - 1 in 24 bits each.
        if (payload.size() < 10) return std::nullopt;
        return ImageDecoder::Size{int(Le24(payload, 4) + 1), int(Le24(payload, 7) + 1)};
    }
    return std::nullopt;
}

bool WithinLimits(ImageDecoder::Size s) {
    return s.width > 0 && s.height > 0 && s.width <= ImageDecoder::kMaxSide &&
           s.height <= ImageDecoder::kMaxSide &&
           std::int64_t(s.width) * s.height <= ImageDecoder::kMaxPixels;
}

// SDL's allocations are capped: a decoder that believes a corrupt header (SDL_image's GIF
// reader goes on to any later image descriptor when the first one fails) must get an
// out-of-memory error, not gigabytes. The wrappers call the allocator that was installed
// before, so memory taken before and after the switch is freed alike.
constexpr std::size_t kMaxAllocation =
    static_cast<std::size_t>(ImageDecoder::kMaxPixels) * 4 + 1024 * 1024;

struct Allocator {
    SDL_malloc_func malloc = nullptr;
    SDL_calloc_func calloc = nullptr;
    SDL_realloc_func realloc = nullptr;
    SDL_free_func free = nullptr;
};
Allocator g_sdl;

void* CappedMalloc(std::size_t n) {
    return n > kMaxAllocation ? nullptr : g_sdl.malloc(n);
}
void* CappedCalloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > kMaxAllocation / size) return nullptr;
    return g_sdl.calloc(count, size);
}
void* CappedRealloc(void* p, std::size_t n) {
    return n > kMaxAllocation ? nullptr : g_sdl.realloc(p, n);
}
void Free(void* p) {
    g_sdl.free(p);
}

void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        SDL_GetMemoryFunctions(&g_sdl.malloc, &g_sdl.calloc, &g_sdl.realloc, &g_sdl.free);
        SDL_SetMemoryFunctions(CappedMalloc, CappedCalloc, CappedRealloc, Free);
        // SDL makes its per-thread error storage lazily; make it once here, not in a race
        // between the first decoding threads.
        SDL_ClearError();
        IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG | IMG_INIT_WEBP);
    });
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct RWDeleter {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};

std::string SdlError(std::string_view what) {
    const char* detail = SDL_GetError();
    std::string text(what);
    if (detail && *detail) text += std::string(": ") + detail;
    return text;
}

DecodedImage Fail(std::string error) {
    return {std::nullopt, std::move(error)};
}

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

bool ImageDecoder::IsGif(Bytes bytes) {
    return StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a");
}

ImageFormat ImageDecoder::Sniff(Bytes bytes) {
    if (StartsWith(bytes, "\xff\xd8\xff")) return ImageFormat::Jpeg;
    if (StartsWith(bytes, kPngSignature)) return ImageFormat::Png;
    if (IsGif(bytes)) return ImageFormat::Gif;
    if (StartsWith(bytes, "RIFF") && StartsWith(bytes, "WEBP", 8)) return ImageFormat::WebP;
    return ImageFormat::Unknown;
}

std::optional<ImageDecoder::Size> ImageDecoder::ReadSize(Bytes bytes) {
    switch (Sniff(bytes)) {
        case ImageFormat::Jpeg:
            if (auto header = JpegInspect(bytes)) return header->size;
            return std::nullopt;
        case ImageFormat::Png:
            return PngSize(bytes);
        case ImageFormat::Gif:
            if (auto sizes = GifHeader(bytes)) return sizes->frame;
            return std::nullopt;
        case ImageFormat::WebP:
            return WebPSize(bytes);
        case ImageFormat::Unknown:
            break;
    }
    return std::nullopt;
}

void ImageDecoder::Initialize() {
    InitOnce();
}

DecodedImage ImageDecoder::Decode(Bytes bytes) {
    const ImageFormat format = Sniff(bytes);
    if (format == ImageFormat::Unknown) return Fail("not a picture (unknown format)");
    if (bytes.size() > kMaxFileBytes) return Fail("picture file too large");
    const std::string name(ImageFormatName(format));

    const auto size = ReadSize(bytes);
    if (!size) return Fail(name + " header missing or truncated");
    if (!WithinLimits(*size)) return Fail(name + " picture too large");
    bool complete = false;
    switch (format) {
        case ImageFormat::Jpeg:
            complete = JpegInspect(bytes)->complete;
            break;
        case ImageFormat::Png:
            complete = PngComplete(bytes);
            break;
        case ImageFormat::Gif: {
            const auto gif = GifHeader(bytes);
            if (!WithinLimits(gif->screen)) return Fail("GIF screen too large");
            complete = gif->complete;
            break;
        }
        case ImageFormat::WebP:
            complete = WebPComplete(bytes);
            break;
        case ImageFormat::Unknown:
            break;
    }
    // The decoders would fill a cut-off picture with grey and call it a success.
    if (!complete) return Fail(name + " picture is truncated");

    InitOnce();
    std::unique_ptr<SDL_RWops, RWDeleter> rw(
        SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
    if (!rw) return Fail(SdlError("cannot read picture bytes"));

    SurfacePtr decoded;
    switch (format) {
        case ImageFormat::Jpeg:
            decoded.reset(IMG_LoadJPG_RW(rw.get()));
            break;
        case ImageFormat::Png:
            decoded.reset(IMG_LoadPNG_RW(rw.get()));
            break;
        case ImageFormat::Gif:
            decoded.reset(IMG_LoadGIF_RW(rw.get()));
            break;
        case ImageFormat::WebP:
            decoded.reset(IMG_LoadWEBP_RW(rw.get()));
            break;
        case ImageFormat::Unknown:
            break;
    }
    if (!decoded) return Fail(SdlError("cannot decode " + name + " picture"));

    if (!WithinLimits({decoded->w, decoded->h})) return Fail(name + " picture too large");
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return Fail(SdlError("cannot convert " + name + " picture"));
    decoded.reset();

    PixelBuffer out;
    out.width = rgba->w;
    out.height = rgba->h;
    const std::size_t row = static_cast<std::size_t>(out.width) * 4;
    out.rgba.resize(row * out.height);
    if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < out.height; ++y) {
        std::memcpy(out.rgba.data() + row * y, pixels + static_cast<std::size_t>(rgba->pitch) * y,
                    row);
    }
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
    return {std::move(out), {}};
}

DecodedImage ImageDecoder::DecodeFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return Fail("no picture file");
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail("cannot open picture file");
    std::vector<std::uint8_t> bytes;
    constexpr std::size_t kChunk = 64 * 1024;
    while (in) {
        const std::size_t old = bytes.size();
        if (old > kMaxFileBytes) return Fail("picture file too large");
        bytes.resize(old + kChunk);
        in.read(reinterpret_cast<char*>(bytes.data() + old), kChunk);
        bytes.resize(old + static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) return Fail("cannot read picture file");
    return Decode(bytes);
}

}  // namespace platform
