#pragma once
// Secrets typed into masked fields stay masked wherever the driver writes them: the log, the
// failure message of a step and the dumped tree show them as the screen does.
#include <string>
#include <string_view>

namespace host {
class InputField;
}

namespace app {

// Whether the field shows its text masked (password and pin content types).
bool IsMasked(const host::InputField& field);
// `text` as a masked field shows it: one `asterisk` per character.
std::string MaskText(std::string_view text, char asterisk = '*');

}  // namespace app
