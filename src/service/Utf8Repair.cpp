/*
 * Walks text as runs of ASCII, skipped eight bytes at a time where possible, and multi-byte
 * sequences, checked one by one. IsValid stops at the first ill-formed sequence, while Repair
 * copies the well-formed parts and substitutes the rest. Both advance by the length SequenceAt
 * returns; Repair also uses `consumed` to step past a bad part.
 */
#include "service/Utf8Repair.h"

#include <cstdint>
#include <cstring>

namespace utf8 {
namespace {

// Length of the well-formed sequence at text[i], or 0 when it is ill-formed; `consumed` then
// tells how many bytes form the maximal ill-formed subpart (at least 1).
std::size_t SequenceAt(std::string_view text, std::size_t i, std::size_t& consumed) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    consumed = 1;
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 followed by 80..9F would be an overlong form of a code point below U+0800, and ED
        // followed by A0..BF would be a surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 followed by 80..8F would be overlong (below U+10000), and F4 followed by 90 or more
        // would pass U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Stray continuation bytes, C0, C1 and F5..FF cannot start a sequence; `consumed` stays 1.
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= text.size()) return 0;
        const unsigned char c = byte(i + k);
        const bool fits = k == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
        if (!fits) return 0;
        // Counts accepted bytes only, so the byte that failed is examined again as a possible
        // lead: for E2 82 41, `consumed` ends as 2 and the 41 is kept.
        consumed = k + 1;
    }
    return length;
}

// Index of the first byte at or after `i` that is not ASCII.
std::size_t SkipAscii(std::string_view text, std::size_t i) {
    while (i + 8 <= text.size()) {
        std::uint64_t chunk;
        std::memcpy(&chunk, text.data() + i, 8);
        // A set top bit marks a non-ASCII byte in either byte order; the loop below then finds its
        // exact position.
        if (chunk & 0x8080808080808080ull) break;
        i += 8;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}

}  // namespace

bool IsValid(std::string_view text) {
    std::size_t i = 0, consumed = 0;
    while ((i = SkipAscii(text, i)) < text.size()) {
        const std::size_t length = SequenceAt(text, i, consumed);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string Repair(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t i = 0, consumed = 0;
    while (i < text.size()) {
        const std::size_t ascii = SkipAscii(text, i);
        out.append(text.substr(i, ascii - i));
        i = ascii;
        if (i >= text.size()) break;
        const std::size_t length = SequenceAt(text, i, consumed);
        if (length == 0) {
            out.append("\xEF\xBF\xBD");
            i += consumed;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace utf8
