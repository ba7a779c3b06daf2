/*
 * Checks UTF-8 decoding, encoding, validation and repair against one rule: each longest piece that
 * could begin a character, or else a single byte, becomes one U+FFFD, and decoding goes on right
 * behind it. A table written by hand covers range limits and error verdicts; loops then cover all
 * code points except surrogates, all two-byte strings and the three-byte strings behind chosen
 * lead bytes. The functions are also held against each other: Repair must equal Encode of Decode,
 * and IsValid must be true exactly when that round trip gives back the input.
 */
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_set>

namespace {

using platform::utf8::DecodeStatus;
namespace utf8 = platform::utf8;

// Writes bytes as hex pairs for failure messages, such as "E4 BD". Reading them as unsigned char
// keeps b >> 4 within 0..15; a negative char would index before the digits.
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// One input with its whole decoding and the outcome of the first step. For E4 BD followed by 'b'
// that step is Interrupted with length 2: both bytes become a single U+FFFD, and 'b' is decoded by
// itself.
struct Case {
    const char* what;
    std::string bytes;
    std::u32string decoded;
    DecodeStatus first;       // verdict of DecodeOne at byte 0
    std::size_t firstLength;  // bytes it reads
};

// The lengths show how far a sequence could still have become valid. In E0 80 AF the second byte
// is already impossible, so E0 is taken alone and three U+FFFD result; F0 9F 98 at the end is a
// good beginning, so its three bytes give one. Some literals are split before a letter such as
// 'b', because a hex escape would otherwise take it in as a further digit.
const Case kCases[] = {
    {"ASCII", "abc", U"abc", DecodeStatus::Ok, 1},
    {"two CJK characters", "\xE4\xBD\xA0\xE5\xA5\xBD", U"你好", DecodeStatus::Ok, 3},
    {"four-byte form", "\xF0\x9F\x98\x80", U"\U0001F600", DecodeStatus::Ok, 4},
    {"U+0080", "\xC2\x80", U"\u0080", DecodeStatus::Ok, 2},
    {"U+07FF", "\xDF\xBF", U"\u07FF", DecodeStatus::Ok, 2},
    {"U+0800", "\xE0\xA0\x80", U"\u0800", DecodeStatus::Ok, 3},
    {"U+D7FF", "\xED\x9F\xBF", U"\uD7FF", DecodeStatus::Ok, 3},
    {"U+E000", "\xEE\x80\x80", U"\uE000", DecodeStatus::Ok, 3},
    {"U+FFFF", "\xEF\xBF\xBF", U"\uFFFF", DecodeStatus::Ok, 3},
    {"U+10000", "\xF0\x90\x80\x80", U"\U00010000", DecodeStatus::Ok, 4},
    {"U+10FFFF", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", DecodeStatus::Ok, 4},
    {"a U+FFFD that was sent", "\xEF\xBF\xBD", U"\uFFFD", DecodeStatus::Ok, 3},

    {"stray continuation byte", "\x80x", U"\uFFFDx", DecodeStatus::StrayContinuation, 1},
    {"two stray continuation bytes", "\x80\xBF", U"\uFFFD\uFFFD", DecodeStatus::StrayContinuation,
     1},
    {"byte never in UTF-8", "\xFF\xFEx", U"\uFFFD\uFFFDx", DecodeStatus::InvalidByte, 1},
    {"old five-byte form", "\xF8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
     DecodeStatus::InvalidByte, 1},

    {"overlong '/', two bytes", "\xC0\xAF", U"\uFFFD\uFFFD", DecodeStatus::Overlong, 1},
    {"overlong U+007F", "\xC1\xBF", U"\uFFFD\uFFFD", DecodeStatus::Overlong, 1},
    {"overlong, three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", DecodeStatus::Overlong, 1},
    {"overlong U+07FF, three bytes", "\xE0\x9F\xBF", U"\uFFFD\uFFFD\uFFFD", DecodeStatus::Overlong,
     1},
    {"overlong U+FFFF, four bytes", "\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD",
     DecodeStatus::Overlong, 1},

    {"first surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", DecodeStatus::Surrogate, 1},
    {"last surrogate", "\xED\xBF\xBF", U"\uFFFD\uFFFD\uFFFD", DecodeStatus::Surrogate, 1},
    {"surrogate pair in CESU form", "\xED\xA0\xBD\xED\xB8\x80",
     U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", DecodeStatus::Surrogate, 1},

    {"U+110000", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", DecodeStatus::TooLarge, 1},
    {"lead byte above U+10FFFF", "\xF5\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD",
     DecodeStatus::TooLarge, 1},

    {"two-byte form cut off at the end", "\xC3", U"\uFFFD", DecodeStatus::Truncated, 1},
    {"three-byte form cut off at the end", "\xE4\xBD", U"\uFFFD", DecodeStatus::Truncated, 2},
    {"four-byte form cut off at the end", "\xF0\x9F\x98", U"\uFFFD", DecodeStatus::Truncated, 3},
    {"cut off by ASCII",
     "\xE4\xBD"
     "b",
     U"\uFFFDb", DecodeStatus::Interrupted, 2},
    {"cut off by a space", "\xC3 ", U"\uFFFD ", DecodeStatus::Interrupted, 1},
    {"cut off by the next character", "\xE4\xBD\xE5\xA5\xBD", U"\uFFFD好",
     DecodeStatus::Interrupted, 2},
    {"cut off four-byte form, then a lead byte", "\xF0\x9F\x98\xF0\x9F\x98\x80",
     U"\uFFFD\U0001F600", DecodeStatus::Interrupted, 3},
    // The example of the Unicode standard's table 3-8.
    {"Unicode's example",
     "a\xF1\x80\x80\xE1\x80\xC2"
     "b\x80"
     "c\x80\xBF"
     "d",
     U"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd", DecodeStatus::Ok, 1},
};

TEST(Utf8, HardCasesDecodeRepairAndVerdicts) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.what) + ": " + Hex(c.bytes));
        EXPECT_EQ(utf8::Decode(c.bytes), c.decoded);
        EXPECT_EQ(utf8::Length(c.bytes), c.decoded.size());
        EXPECT_EQ(utf8::Repair(c.bytes), utf8::Encode(c.decoded));
        const utf8::Decoded first = utf8::DecodeOne(c.bytes);
        EXPECT_EQ(first.status, c.first);
        EXPECT_EQ(first.length, c.firstLength);
        // A U+FFFD that was really sent has the same code point but the status Ok, so only the
        // status tells it from a replacement.
        if (first.status != DecodeStatus::Ok) {
            EXPECT_EQ(static_cast<std::uint32_t>(first.codePoint), 0xFFFDu);
        }
        // A replaced byte comes back as EF BF BD, so the round trip differs from malformed input,
        // while a U+FFFD that was sent comes back unchanged.
        const bool wellFormed =
            utf8::Encode(c.decoded) == c.bytes;  // every byte belongs to a decoded character
        EXPECT_EQ(utf8::IsValid(c.bytes), wellFormed);
        // Repairing is idempotent and gives well-formed text.
        EXPECT_TRUE(utf8::IsValid(utf8::Repair(c.bytes)));
        EXPECT_EQ(utf8::Repair(utf8::Repair(c.bytes)), utf8::Repair(c.bytes));
    }
}

TEST(Utf8, LongAsciiRunsAroundBadBytesAreKept) {
    // The ASCII fast path reads eight bytes at a time: bad bytes at every offset of a chunk.
    for (std::size_t at = 0; at < 20; ++at) {
        // 24 bytes are three chunks of eight; the positions 0 to 19 reach each offset of the first
        // two and half of the third.
        std::string text(24, 'x');
        text[at] = '\x80';
        std::string expected = text;
        // One byte becomes three, so the expected text has 26 bytes and the run behind the bad
        // byte must survive the shift.
        expected.replace(at, 1, "\xEF\xBF\xBD");
        EXPECT_FALSE(utf8::IsValid(text)) << at;
        EXPECT_EQ(utf8::Repair(text), expected) << at;
    }
    EXPECT_TRUE(utf8::IsValid(std::string(1000, 'a')));
    EXPECT_EQ(utf8::Repair(""), "");
    EXPECT_TRUE(utf8::Decode("").empty());
}

// Surrogates and values above 0x10FFFF have no UTF-8 form, so each one turns into EF BF BD, while
// its neighbours are kept.
TEST(Utf8, EncodeReplacesWhatIsNoCodePoint) {
    EXPECT_EQ(utf8::Encode(U"a你\U0001F600"), "a\xE4\xBD\xA0\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8::Encode(std::u32string{0xD800, 'x', 0xDFFF}), "\xEF\xBF\xBDx\xEF\xBF\xBD");
    EXPECT_EQ(utf8::Encode(std::u32string{0x110000, 0xFFFFFFFF}), "\xEF\xBF\xBD\xEF\xBF\xBD");
    // U+0000 is an ordinary character of one byte. The count constructors are needed because a
    // string made from a plain literal would end at the zero.
    EXPECT_EQ(utf8::Encode(std::u32string(1, U'\0')), std::string(1, '\0'));
}

TEST(Utf8, EveryCodePointRoundTrips) {
    for (char32_t cp = 0; cp <= utf8::kMaxCodePoint; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        std::string bytes;
        utf8::Append(bytes, cp);
        // The length changes at 0x80, 0x800 and 0x10000: 0x7F takes one byte, 0x80 two, 0x800
        // three and 0x10000 four.
        const std::size_t expected = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        // A fatal check, so that a broken encoder stops at the first code point instead of
        // reporting over a million failures.
        ASSERT_EQ(bytes.size(), expected) << std::hex << static_cast<std::uint32_t>(cp);
        const utf8::Decoded d = utf8::DecodeOne(bytes);
        ASSERT_EQ(d.status, DecodeStatus::Ok) << std::hex << static_cast<std::uint32_t>(cp);
        ASSERT_EQ(static_cast<std::uint32_t>(d.codePoint), static_cast<std::uint32_t>(cp));
        ASSERT_EQ(d.length, expected);
    }
}

// Every short byte string against the definition: at each position the decoder reads the
// longest prefix of some well-formed sequence (a whole sequence is a character, a proper
// prefix one U+FFFD), or one byte when no sequence starts that way.
TEST(Utf8, ShortStringsFollowTheMaximalSubpartRule) {
    // Whole encodings go into one set and their proper beginnings into the other: E4 BD A0 adds E4
    // and E4 BD to the prefixes. ASCII is left out and handled directly in the check.
    std::unordered_set<std::string> prefixes, sequences;
    for (char32_t cp = 0x80; cp <= utf8::kMaxCodePoint; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        std::string bytes;
        utf8::Append(bytes, cp);
        sequences.insert(bytes);
        for (std::size_t n = 1; n < bytes.size(); ++n) prefixes.insert(bytes.substr(0, n));
    }
    auto check = [&](const std::string& text) {
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t longest = 0;
            bool whole = static_cast<unsigned char>(text[i]) < 0x80;
            if (whole) longest = 1;
            // Grows the piece until it is a whole sequence or fits neither set. For E4 BD 62, the
            // first two lengths are prefixes and the third is nothing, so longest stays 2 and
            // whole stays false. Stopping at the first miss loses nothing, since each beginning of
            // a known prefix is itself in the set.
            for (std::size_t n = 1; !whole && i + n <= text.size() && n <= 4; ++n) {
                const std::string part = text.substr(i, n);
                if (sequences.count(part)) {
                    longest = n, whole = true;
                } else if (prefixes.count(part)) {
                    longest = n;
                } else {
                    break;
                }
            }
            const utf8::Decoded d = utf8::DecodeOne(text, i);
            // A byte such as 80 or FF starts no sequence and leaves longest at 0; it must still be
            // read as one byte, which also keeps the loop moving.
            ASSERT_EQ(d.length, std::max<std::size_t>(longest, 1)) << Hex(text) << " at " << i;
            ASSERT_EQ(d.status == DecodeStatus::Ok, whole) << Hex(text) << " at " << i;
            i += d.length;
        }
        ASSERT_EQ(utf8::IsValid(text), utf8::Encode(utf8::Decode(text)) == text) << Hex(text);
        ASSERT_EQ(utf8::Repair(text), utf8::Encode(utf8::Decode(text))) << Hex(text);
    };
    std::string two(2, '\0');
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            two[0] = static_cast<char>(a), two[1] = static_cast<char>(b);
            check(two);
            // A failed ASSERT in the lambda returns only from the lambda, so the loops have to
            // stop themselves.
            if (HasFatalFailure()) return;
        }
    }
    // Three bytes behind the lead bytes whose second byte has a narrower range, and two of
    // the plain ones.
    std::string three(3, '\0');
    // E0, ED, F0 and F4 have the narrower ranges; E0, for example, needs A0..BF next. F5 starts no
    // sequence at all, and C2 is complete after two bytes, so its third byte is decoded
    // separately.
    for (int a : {0xC2, 0xE0, 0xE4, 0xED, 0xF0, 0xF1, 0xF4, 0xF5}) {
        three[0] = static_cast<char>(a);
        for (int b = 0; b < 256; ++b) {
            for (int c = 0; c < 256; ++c) {
                three[1] = static_cast<char>(b), three[2] = static_cast<char>(c);
                check(three);
                if (HasFatalFailure()) return;
            }
        }
    }
}

}  // namespace
