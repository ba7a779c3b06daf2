// The UTF-8 codec on any bytes: decoding reads every byte once, repair gives well-formed text
// and is idempotent, and well-formed text comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace utf8 = platform::utf8;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t read = 0;
    while (read < text.size()) {
        const utf8::Decoded d = utf8::DecodeOne(text, read);
        if (d.length == 0 || d.length > 4) std::abort();
        read += d.length;
    }
    if (read != text.size()) std::abort();
    const std::string repaired = utf8::Repair(text);
    if (!utf8::IsValid(repaired) || utf8::Repair(repaired) != repaired) std::abort();
    if (utf8::IsValid(text) != (repaired == text)) std::abort();
    if (utf8::Encode(utf8::Decode(text)) != repaired) std::abort();
    return 0;
}
