#pragma once
// Form bodies (application/x-www-form-urlencoded) and query strings built from an ordered
// list of name/value pairs. Names and values are percent-encoded: the unreserved characters
// of RFC 3986 (A-Z a-z 0-9 - . _ ~) stay as they are, every other byte becomes %XX (upper-case
// hex; a space is %20, which every form and query decoder reads as a space).
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class FormEncoding {
  public:
    static std::string PercentEncode(std::string_view text);

    // Fields in the order added. An absent string is sent as an empty value; integers in
    // decimal.
    FormEncoding& Add(std::string_view name, std::string_view value);
    FormEncoding& Add(std::string_view name, const char* value);
    FormEncoding& Add(std::string_view name, const std::string& value);
    FormEncoding& Add(std::string_view name, const std::optional<std::string>& value);
    template <std::integral I>
    requires(!std::same_as<I, bool> &&
             !std::same_as<I, char>) FormEncoding& Add(std::string_view name, I value) {
        return Add(name, std::string_view(std::to_string(value)));
    }

    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
    // "name=value&name=value", for a form body.
    std::string Body() const;
    // The same text, to follow "?" in an address.
    std::string Query() const { return Body(); }
    // `path` + "?" + Query(), or `path` alone when there are no fields.
    std::string AppendTo(std::string_view path) const;

  private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace platform
