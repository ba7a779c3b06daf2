/*
 * Builds JSON text by appending to one string, with comma_ recording whether the next item needs a
 * separator. Values, keys and opening brackets pass through BeforeValue; keys and openings then
 * clear the flag, while closings set it. Nesting is not checked, so callers must pair each Begin
 * with its End and write a Key before each member's value.
 */
#include <charconv>

#include "platform/Utf8.h"
#include "service/JsonFields.h"

namespace json_codec {
namespace {

void AppendEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t plain = 0;  // start of the run not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.substr(plain, i - plain));
        plain = i + 1;
        out.push_back('\\');
        switch (c) {
            case '"':
                out.push_back('"');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case '\n':
                out.push_back('n');
                break;
            case '\r':
                out.push_back('r');
                break;
            case '\t':
                out.push_back('t');
                break;
            case '\b':
                out.push_back('b');
                break;
            case '\f':
                out.push_back('f');
                break;
            default:
                out.append("u00");
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
        }
    }
    out.append(text.substr(plain));
    out.push_back('"');
}

}  // namespace

void Writer::BeforeValue() {
    if (comma_) out_.push_back(',');
    comma_ = true;
}

void Writer::Null() {
    BeforeValue();
    out_.append("null");
}

void Writer::Bool(bool value) {
    BeforeValue();
    out_.append(value ? "true" : "false");
}

void Writer::Int(std::int64_t value) {
    BeforeValue();
    // The longest value, -9223372036854775808, takes 20 characters; to_chars adds no terminator,
    // so written.ptr marks the end.
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, written.ptr);
}

void Writer::String(std::string_view value) {
    BeforeValue();
    if (platform::utf8::IsValid(value))
        AppendEscaped(out_, value);
    else
        AppendEscaped(out_, platform::utf8::Repair(value));
}

void Writer::BeginObject() {
    BeforeValue();
    out_.push_back('{');
    comma_ = false;
}

// Unlike String, this does not repair the name, which must already be UTF-8.
void Writer::Key(std::string_view name) {
    BeforeValue();
    AppendEscaped(out_, name);
    out_.push_back(':');
    comma_ = false;
}

void Writer::EndObject() {
    out_.push_back('}');
    // Set even after an empty object, so that siblings come out as {},{}.
    comma_ = true;
}

void Writer::BeginArray() {
    BeforeValue();
    out_.push_back('[');
    comma_ = false;
}

void Writer::EndArray() {
    out_.push_back(']');
    comma_ = true;
}

}  // namespace json_codec
