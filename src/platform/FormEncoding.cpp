/*
 * Collects name/value pairs in order and writes them out as one percent-encoded string. The Add
 * overloads all end in the string_view one, which stores raw copies; encoding happens only when
 * Body() runs.
 */
#include "platform/FormEncoding.h"

namespace platform {

std::string FormEncoding::PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a byte such as 0xC3 would be negative and index outside kHex; as
        // unsigned it gives C and 3, so %C3.
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

FormEncoding& FormEncoding::Add(std::string_view name, std::string_view value) {
    fields_.emplace_back(std::string(name), std::string(value));
    return *this;
}

// Takes string literals, which would otherwise match several overloads equally well; null becomes
// an empty value.
FormEncoding& FormEncoding::Add(std::string_view name, const char* value) {
    return Add(name, value ? std::string_view(value) : std::string_view());
}

FormEncoding& FormEncoding::Add(std::string_view name, const std::string& value) {
    return Add(name, std::string_view(value));
}

FormEncoding& FormEncoding::Add(std::string_view name, const std::optional<std::string>& value) {
    return Add(name, value ? std::string_view(*value) : std::string_view());
}

std::string FormEncoding::Body() const {
    std::string out;
    for (const auto& [name, value] : fields_) {
        // A first field leaves at least "=" in out, so even an empty name is followed by a
        // separator: ("a", "1 2") and ("b", "") give a=1%202&b=.
        if (!out.empty()) out.push_back('&');
        out += PercentEncode(name);
        out.push_back('=');
        out += PercentEncode(value);
    }
    return out;
}

std::string FormEncoding::AppendTo(std::string_view path) const {
    std::string out(path);
    if (!fields_.empty()) {
        out.push_back('?');
        out += Query();
    }
    return out;
}

}  // namespace platform
