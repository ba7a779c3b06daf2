// Strict parsing of form bodies and query strings (application/x-www-form-urlencoded).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace catalog_demo {

using Fields = std::map<std::string, std::string>;

bool IsValidUtf8(std::string_view text);

// Decodes %XX escapes (and '+' as a space when `plusIsSpace`). Fails on a malformed escape or
// on a result that is not UTF-8 or holds a NUL byte.
bool PercentDecode(std::string_view in, bool plusIsSpace, std::string& out);

// Parses "a=1&b=x%20y". Fails (with a message) on a malformed escape, a pair without "=", an
// empty name, a repeated name or text that is not UTF-8.
bool ParseForm(std::string_view text, Fields& out, std::string& error);

// Decimal 32-bit integer with an optional leading '-'; nothing else (no spaces, no '+').
std::optional<int> ParseInt(std::string_view text);

// Comma-separated decimal ids ("3,17,28"); empty text gives an empty list.
std::optional<std::vector<int>> ParseIdList(std::string_view text);

}  // namespace catalog_demo
