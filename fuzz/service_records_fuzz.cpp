// libFuzzer target: the reader of service answers, for the main record kinds. Every input must
// end in a record or a reason, within the reader's bounds; what reads must write and read back
// to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "service/JsonData.h"
#include "service/JsonModule.h"

namespace {

template <class R>
void Check(std::string_view input) {
    R record{};
    std::string error;
    std::vector<std::string> notes;
    if (!JsonModule::Read(input, record, &error, &notes)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return;
    }
    if (notes.size() > json_codec::ReadLimits::kMaxNotes + 1) std::abort();
    const std::string text = JsonModule::Write(record);
    R back{};
    if (!JsonModule::Read(text, back, &error)) std::abort();
    if (JsonModule::Write(back) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Check<JsonData::TokenData>(input);
    Check<JsonData::UserData>(input);
    Check<JsonData::Stuffs>(input);
    Check<JsonData::ThreeData>(input);
    Check<JsonData::MaterialcategoryBookModelData>(input);
    Check<JsonData::ColorList>(input);
    Check<JsonData::GetCompanyInformationData>(input);
    Check<JsonData::GetTreeSample>(input);
    Check<std::vector<JsonData::MaterialModel>>(input);
    return 0;
}
