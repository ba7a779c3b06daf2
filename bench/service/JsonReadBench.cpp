// Reading a material list of 10,000 materials (every member filled) into records, against
// parsing the same text into a JSON document with the same parser. The codec aims at no more
// than twice the document parse.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "service/JsonData.h"
#include "service/JsonModule.h"

namespace {

// Builds the text on the first call and returns the same string afterwards. Both benchmarks fetch
// it before their loop, so neither filling the records nor writing them is timed, and both read
// identical bytes.
const std::string& Answer() {
    static const std::string text = [] {
        JsonData::ThreeData answer;
        answer.ServiceName = "stuffs-materials";
        answer.ResponseStatus = 200;
        answer.ResponseStatusText = "OK";
        answer.ResponseMessage = "成功";
        for (int i = 0; i < 10000; ++i) {
            JsonData::MaterialModel m;
            const std::string n = std::to_string(i);
            m.id = i;
            m.OneclassId = 12;
            // The remainders make the ids repeat: TwoclassId runs from 30 to 36 and ThreeclassId
            // from 100 to 130. For i = 40 they are 30 + 5 = 35 and 100 + 9 = 109.
            m.TwoclassId = 30 + i % 7;
            m.ThreeclassId = 100 + i % 31;
            m.PatternNumber = "P-" + n;
            m.SampleName = "样品 " + n;
            m.SampleName_English = "Sample " + n;
            m.SampleNumber = "S" + n;
            m.ProductSpecifications = "1400mm x 50m, 0.45mm";
            m.Guideprice = "128.00";
            m.Pricerange = "100-150";
            m.FunctionDescription = "耐磨、防水、易清洁";
            m.FunctionDescription_English = "Wear resistant, waterproof, easy to clean";
            m.EffectDescription = "哑光木纹";
            m.EffectDescription_English = "Matt wood grain";
            m.SamplebookName = "样册 " + std::to_string(i % 50);
            m.SamplebookName_English = "Book " + std::to_string(i % 50);
            m.SamplebookNumber = "B" + std::to_string(i % 50);
            m.Applicationarea = "家具, 地板";
            m.Matter = "PVC";
            m.isCollect = i % 3 == 0;
            m.OneclassName = "数字样品";
            m.TwoclassName = "木纹";
            m.ThreeclassName = "橡木";
            m.OneclassName_English = "Digital samples";
            m.TwoclassName_English = "Wood";
            m.ThreeclassName_English = "Oak";
            // Three paths joined by commas in one string, not a list: i = 7 gives
            // /Image/s/7_1.jpg,/Image/s/7_2.jpg,/Image/s/7_3.jpg.
            m.Imglist =
                "/Image/s/" + n + "_1.jpg,/Image/s/" + n + "_2.jpg,/Image/s/" + n + "_3.jpg";
            m.AbbreviationimgList = "/Image/t/" + n + ".jpg";
            m.ImgUrl = "/Image/l/" + n + ".jpg";
            m.OriginalImgUrl = "/Image/o/" + n + ".jpg";
            m.MaterialResource = "/Image/mat/" + n + ".txt";
            m.ModelUrl = "/Image/model/" + n + ".txt";
            m.ApplicationId = 28;
            m.CategoryList = "数字样品,木纹,橡木";
            m.CategoryList_English = "Digital samples,Wood,Oak";
            m.CategoryListById = "12,30,100";
            // `data` is dereferenced without being assigned here, so a default-constructed
            // ThreeData has to come with its list in place.
            answer.data->push_back(std::move(m));
        }
        return JsonModule::Write(answer);
    }();
    return text;
}

void ReadIntoRecords(benchmark::State& state) {
    const std::string& text = Answer();
    for (auto _ : state) {
        // Starts empty in each iteration. Its construction and destruction fall inside the timed
        // loop, as the document's do in ParseDocumentOnly, so both figures include freeing what
        // was built.
        JsonData::ThreeData answer;
        if (!JsonModule::Read(text, answer)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(answer);
    }
    // Both benchmarks count the same bytes, so their throughputs compare directly: taking twice
    // the document's time shows as half its bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadIntoRecords)->Unit(benchmark::kMillisecond);

void ParseDocumentOnly(benchmark::State& state) {
    const std::string& text = Answer();
    for (auto _ : state) {
        // Builds the whole document tree and copies nothing into records; malformed text would
        // make this call throw.
        auto document = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseDocumentOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
