#include "platform/ImageDecoderHeaders.h"

#include <cstring>

namespace platform::image_headers {
namespace {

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

}  // namespace

bool StartsWith(Bytes bytes, std::string_view prefix, std::size_t offset) {
    return bytes.size() >= offset + prefix.size() &&
           std::memcmp(bytes.data() + offset, prefix.data(), prefix.size()) == 0;
}

std::optional<ImageDecoder::Size> PngSize(Bytes b) {
    // Signature, then the IHDR chunk: length 13, type, width, height (big-endian).
    if (b.size() < 24 || Be32(b, 8) != 13 || !StartsWith(b, "IHDR", 12)) return std::nullopt;
    const std::uint32_t w = Be32(b, 16), h = Be32(b, 20);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
    return ImageDecoder::Size{int(w), int(h)};
}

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
            // Length, precision, height, width, number of components.
            if (length < 8) return std::nullopt;
            const unsigned h = Be16(b, pos + 3), w = Be16(b, pos + 5);
            if (w == 0 || h == 0) return std::nullopt;
            header = JpegHeader{{int(w), int(h)}, b[pos + 7], (marker & 0x03) == 0x02, false};
        }
        pos += length;
        if (marker == 0xda) {  // start of scan
            if (!header) return std::nullopt;
            const std::uint8_t* at = b.data() + pos;
            const std::uint8_t* end = b.data() + b.size();
            while (at < end) {
                at = static_cast<const std::uint8_t*>(std::memchr(at, 0xff, std::size_t(end - at)));
                if (!at || at + 1 >= end) break;
                if (at[1] == 0xd9) {
                    header->complete = true;
                    break;
                }
                ++at;
            }
            return header;
        }
    }
    return std::nullopt;
}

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

}  // namespace platform::image_headers
