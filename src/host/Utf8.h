#pragma once
// UTF-8 helpers shared by the widgets: decoding that survives invalid bytes and encoding.
#include <string>
#include <string_view>
#include <vector>

namespace host::utf8 {

// Invalid bytes decode as U+FFFD, one each.
std::vector<char32_t> Decode(std::string_view s);
std::string Encode(const std::vector<char32_t>& cps);
void Append(std::string& out, char32_t cp);
size_t Length(std::string_view s);

}  // namespace host::utf8
