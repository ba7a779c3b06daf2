#pragma once
// UTF-8 decoding that survives any input: each malformed sequence (a stray continuation byte,
// a truncated sequence, an overlong form, a surrogate, a value above U+10FFFF) becomes one
// U+FFFD and decoding goes on with the next byte.
#include <string>
#include <string_view>

namespace gfx {

inline constexpr char32_t kReplacementChar = 0xFFFD;

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace gfx
