#pragma once
// The program's one UTF-8 codec: decoding one code point with an explicit verdict, decoding
// and repairing whole strings, and encoding.
//
// Ill-formed input is replaced the way the Unicode standard recommends ("substitution of
// maximal subparts", chapter 3): each maximal prefix of a well-formed sequence that cannot be
// completed becomes one U+FFFD, and decoding goes on with the byte after it. So "E4 BD" at the
// end becomes one U+FFFD, while an overlong "E0 80 80" or a surrogate "ED A0 80" become three
// (no well-formed sequence starts "E0 80" or "ED A0").
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;
inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

enum class DecodeStatus {
    Ok,
    StrayContinuation,  // a continuation byte (80..BF) where a sequence should start
    InvalidByte,        // F8..FF: never part of UTF-8
    Overlong,           // C0, C1, E0 80..9F, F0 80..8F: a shorter form exists
    Surrogate,          // ED A0..BF: U+D800..U+DFFF
    TooLarge,           // F4 90..BF, F5..F7: above U+10FFFF
    Truncated,          // the text ends inside the sequence
    Interrupted,        // a byte that is not a continuation byte inside the sequence
};

struct Decoded {
    char32_t codePoint = kReplacement;  // U+FFFD unless status is Ok
    std::size_t length = 0;  // bytes read: the sequence, or the maximal ill-formed subpart (>= 1)
    DecodeStatus status = DecodeStatus::Ok;
};

// The code point that starts at text[pos]; pos < text.size().
Decoded DecodeOne(std::string_view text, std::size_t pos = 0);

// Every code point of `text`, each maximal ill-formed subpart as one U+FFFD.
std::u32string Decode(std::string_view text);
// The number of code points Decode would return.
std::size_t Length(std::string_view text);

// True when `text` is well-formed UTF-8.
bool IsValid(std::string_view text);
// `text` with each maximal ill-formed subpart replaced by U+FFFD; well-formed text comes back
// unchanged.
std::string Repair(std::string_view text);

// Appends the UTF-8 form of `cp`; surrogates and values above U+10FFFF as U+FFFD.
void Append(std::string& out, char32_t cp);
std::string Encode(std::u32string_view codePoints);

}  // namespace platform::utf8
