/*
 * Decides by content type alone whether a field is masked, and replaces text with asterisks
 * counted in characters, so a letter of two bytes gives one asterisk.
 */
#include "app/Masking.h"

#include "host/InputField.h"
#include "platform/Utf8.h"

namespace app {

bool IsMasked(const host::InputField& field) {
    return field.contentType == host::InputField::ContentType::Password ||
           field.contentType == host::InputField::ContentType::Pin;
}

std::string MaskText(std::string_view text, char asterisk) {
    return std::string(platform::utf8::Length(text), asterisk);
}

}  // namespace app
