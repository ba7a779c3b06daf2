/*
 * DecodeOne judges one sequence and reports how many bytes it used, and the string functions walk
 * their text by adding that length. The length is at least 1 even for bad input, which is what
 * makes those loops end. IsValid and Repair jump over ASCII runs first and call DecodeOne only at
 * bytes of 0x80 and above. Append goes the other way, from code point to bytes, and Encode calls
 * it for each element.
 */
#include "platform/Utf8.h"

#include <cstdint>
#include <cstring>

namespace platform::utf8 {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

Decoded Fail(std::size_t length, DecodeStatus status) {
    return {kReplacement, length, status};
}

// Index of the first byte at or after `i` that is not ASCII (eight bytes at a time).
std::size_t SkipAscii(std::string_view text, std::size_t i) {
    // The mask tests the top bit of eight bytes at once, so byte order does not matter. When one
    // is set, or fewer than eight bytes remain, the bytewise loop below finds the exact index.
    while (i + 8 <= text.size()) {
        std::uint64_t chunk;
        std::memcpy(&chunk, text.data() + i, 8);
        if (chunk & 0x8080808080808080ull) break;
        i += 8;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}

}  // namespace

Decoded DecodeOne(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return {lead, 1, DecodeStatus::Ok};
    if (lead < 0xC0) return Fail(1, DecodeStatus::StrayContinuation);
    if (lead < 0xC2) return Fail(1, DecodeStatus::Overlong);
    // F8 and above must be tested before F5, or those bytes would be reported as TooLarge.
    if (lead >= 0xF8) return Fail(1, DecodeStatus::InvalidByte);
    if (lead >= 0xF5) return Fail(1, DecodeStatus::TooLarge);

    // The second byte's range is narrower after E0, ED, F0 and F4 (Unicode's table 3-7); a
    // byte outside it ends the ill-formed subpart at the lead byte.
    std::size_t length = 0;
    char32_t cp = 0;
    unsigned char low = 0x80, high = 0xBF;
    DecodeStatus outside = DecodeStatus::Interrupted;
    if (lead <= 0xDF) {
        length = 2, cp = lead & 0x1F;
    } else if (lead <= 0xEF) {
        length = 3, cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0, outside = DecodeStatus::Overlong;
        if (lead == 0xED) high = 0x9F, outside = DecodeStatus::Surrogate;
    } else {
        length = 4, cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90, outside = DecodeStatus::Overlong;
        if (lead == 0xF4) high = 0x8F, outside = DecodeStatus::TooLarge;
    }
    for (std::size_t k = 1; k < length; ++k) {
        // The k bytes accepted so far form the ill-formed part: F0 9F 98 at the end of the text
        // fails with k = 3 and is consumed whole.
        if (pos + k >= text.size()) return Fail(k, DecodeStatus::Truncated);
        const unsigned char c = byte(pos + k);
        // This test comes before the narrower range, so E0 41 is Interrupted while E0 80 is
        // Overlong. The offending byte is not consumed and is decoded next as a possible lead.
        if (c < 0x80 || c > 0xBF) return Fail(k, DecodeStatus::Interrupted);
        if (k == 1 && (c < low || c > high)) return Fail(1, outside);
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    return {cp, length, DecodeStatus::Ok};
}

std::u32string Decode(std::string_view text) {
    std::u32string out;
    // Each code point uses at least one byte, so this reservation is enough for the whole result.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = DecodeOne(text, i);
        out.push_back(d.codePoint);
        i += d.length;
    }
    return out;
}

std::size_t Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) i += DecodeOne(text, i).length;
    return count;
}

bool IsValid(std::string_view text) {
    for (std::size_t i = 0; (i = SkipAscii(text, i)) < text.size();) {
        const Decoded d = DecodeOne(text, i);
        if (d.status != DecodeStatus::Ok) return false;
        i += d.length;
    }
    return true;
}

std::string Repair(std::string_view text) {
    std::string out;
    // A single bad byte grows to three, so the spare 16 bytes absorb eight of them before the
    // string must reallocate.
    out.reserve(text.size() + 16);
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t ascii = SkipAscii(text, i);
        out.append(text.substr(i, ascii - i));
        i = ascii;
        if (i >= text.size()) break;
        const Decoded d = DecodeOne(text, i);
        out.append(d.status == DecodeStatus::Ok ? text.substr(i, d.length) : kReplacementUtf8);
        i += d.length;
    }
    return out;
}

void Append(std::string& out, char32_t cp) {
    // Replacing first means the branches below see only encodable values; U+FFFD itself takes the
    // three-byte branch.
    if (cp > kMaxCodePoint || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // U+20AC gives E2, 82 and AC, the reverse of the example in DecodeOne.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Encode(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) Append(out, c);
    return out;
}

}  // namespace platform::utf8
