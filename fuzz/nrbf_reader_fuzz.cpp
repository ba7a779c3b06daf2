// libFuzzer target: the reader of the old remembered-login file must end on every input
// with a pair of strings or nothing, within its bounds.
#include "account/NrbfReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto pair = NrbfReader::ReadFirstClassStrings({data, size});
    // Whatever was read came out of the input.
    if (pair && pair->first.size() + pair->second.size() > size) std::abort();
    return 0;
}
