/*
 * Holds the data side of a material's detail view: splitting its picture list, numbering openings,
 * collecting arriving pictures, and building the text rows. An opening clears the list and hands
 * out a new number. Each arriving picture must bring that number back to be kept, after which the
 * list can be sorted once the expected count is in and walked with a step that stays inside it.
 * The row builders do not touch the list and read just the material's record.
 */
#include "browse/DetailPictures.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace browse::detail {

namespace {

constexpr std::string_view kJpg = ".jpg";

std::string_view FileName(std::string_view address) {
    const std::size_t slash = address.rfind('/');
    return slash == std::string_view::npos ? address : address.substr(slash + 1);
}

std::string Value(const JsonData::String& text) {
    return text ? *text : std::string();
}

// There is no fallback between languages: a text missing in the chosen language gives an empty
// value even when the other language has one.
std::string Pick(const JsonData::String& chinese, const JsonData::String& english, bool inChinese) {
    return Value(inChinese ? chinese : english);
}

void AddPriceRows(std::vector<Row>& rows, const JsonData::MaterialModel& m) {
    rows.push_back({kGuidePriceRow, Value(m.Guideprice), "Guide price"});
    rows.push_back({kPriceRangeRow, Value(m.Pricerange), "Price range"});
    // The slash stays when a price is missing: a guide price "12" without a range gives "12/".
    rows.push_back(
        {kBothPricesRow, Value(m.Guideprice) + "/" + Value(m.Pricerange), "Guide price / range"});
}

}  // namespace

std::optional<std::int32_t> PictureIndex(std::string_view address) {
    const std::string_view name = FileName(address);
    const std::size_t jpg = name.find(kJpg);
    if (jpg == std::string_view::npos) return std::nullopt;
    const std::string_view stem = name.substr(0, jpg);
    const std::size_t underscore = stem.find('_');
    // Without "_" in the stem, "a.jpg" is index 0, but "a.jpg_2" has its "_" behind the extension
    // and gets no index.
    if (underscore == std::string_view::npos)
        return name.find('_') == std::string_view::npos ? std::optional<std::int32_t>(0)
                                                        : std::nullopt;
    if (name.find('_', underscore + 1) != std::string_view::npos) return std::nullopt;
    const std::string_view digits = stem.substr(underscore + 1);
    // Checked before from_chars, which would accept a minus sign: "a_-1.jpg" gets no index, while
    // "a_12.jpg" goes on to give 12.
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int32_t index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // A run of digits can still overflow: 2147483648 is one too large for the type and ends here.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return index;
}

std::string IndexZeroForm(std::string_view address) {
    if (FileName(address).find('_') != std::string_view::npos) return std::string(address);
    const std::size_t slash = address.rfind('/');
    const std::size_t from = slash == std::string_view::npos ? 0 : slash + 1;
    // The search starts behind the last slash, so a ".jpg" in a folder name is not matched.
    // Whatever follows the extension is cut: "x/a.jpg?v=1" becomes "x/a_0.jpg".
    const std::size_t jpg = address.find(kJpg, from);
    if (jpg == std::string_view::npos) return std::string(address);
    std::string zero(address.substr(0, jpg));
    zero += "_0.jpg";
    return zero;
}

std::vector<std::string> SplitPictureList(const JsonData::String& list) {
    std::vector<std::string> parts;
    if (!list) return parts;
    std::string_view rest = *list;
    // The limit counts kept parts, so empty ones do not use it up: " a.jpg, ,b.jpg" gives two
    // parts.
    while (!rest.empty() && parts.size() < kMaxPictures) {
        const std::size_t comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const auto first = part.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos) continue;
        part = part.substr(first, part.find_last_not_of(" \t\r\n") - first + 1);
        parts.emplace_back(part);
    }
    return parts;
}

std::uint64_t PictureList::Open(std::size_t expected) {
    pictures_.clear();
    expected_ = expected;
    step_ = 0;
    // Close comes through here too, so closing also makes the number of the requests still running
    // stale.
    return ++opening_;
}

bool PictureList::Accept(std::uint64_t opening, const Record& record) {
    if (opening != opening_ || pictures_.size() >= kMaxPictures) return false;
    pictures_.push_back({IndexZeroForm(record.url), record.tx, record.mt});
    return true;
}

bool PictureList::SortWhenComplete() {
    // An opening that expects no pictures is complete at once and gives true with an empty list.
    if (pictures_.size() != expected_) return false;
    std::stable_sort(pictures_.begin(), pictures_.end(), [](const Picture& a, const Picture& b) {
        // One above the largest index, hence 64 bits wide: a picture of index 2147483647 still
        // sorts before those without an index. The step is a position and is not moved, so Current
        // may give another picture after the sort.
        constexpr std::int64_t kOutside =
            std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
        const auto ia = PictureIndex(a.address);
        const auto ib = PictureIndex(b.address);
        return (ia ? *ia : kOutside) < (ib ? *ib : kOutside);
    });
    return true;
}

// The pointer leads into the vector, so it must not be kept across a later Accept or Open.
const PictureList::Picture* PictureList::Current() const {
    if (step_ < 0 || static_cast<std::size_t>(step_) >= pictures_.size()) return nullptr;
    return &pictures_[static_cast<std::size_t>(step_)];
}

bool PictureList::Previous() {
    if (step_ <= 0) return false;
    --step_;
    return true;
}

bool PictureList::Next() {
    // Adding to the step instead of subtracting from the size keeps an empty list right, where
    // size() - 1 would wrap round to a huge number.
    if (static_cast<std::size_t>(step_) + 1 >= pictures_.size()) return false;
    ++step_;
    return true;
}

std::string PictureList::Counter() const {
    if (pictures_.empty()) return {};
    return std::to_string(step_ + 1) + "/" + std::to_string(pictures_.size());
}

// At most one row is on: both rights together show just the combined row, and no right shows none.
PriceRows PriceRowsFor(bool viewGuidePrice, bool viewPriceRange) {
    return {viewGuidePrice && !viewPriceRange, viewPriceRange && !viewGuidePrice,
            viewGuidePrice && viewPriceRange};
}

std::vector<Row> SampleRows(const JsonData::MaterialModel& m, bool chinese) {
    std::vector<Row> rows = {
        {"样品名称", Pick(m.SampleName, m.SampleName_English, chinese), "Name"},
        {"样品编号", Value(m.SampleNumber), "Number"},
        {"样品本名称", Pick(m.SamplebookName, m.SamplebookName_English, chinese), "Sample book"},
        {"样品本编号", Value(m.SamplebookNumber), "Book number"},
        {"产品规格", Value(m.ProductSpecifications), "Dimensions"},
        {"功能描述", Pick(m.FunctionDescription, m.FunctionDescription_English, chinese),
         "Function"},
        {"效果描述", Pick(m.EffectDescription, m.EffectDescription_English, chinese), "Effect"},
        {"建议应用领域", Pick(m.CategoryList, m.CategoryList_English, chinese), "Fields of use"},
        {"注意事项", Value(m.Matter), "Notes"},
    };
    AddPriceRows(rows, m);
    return rows;
}

std::vector<Row> PatternRows(const JsonData::MaterialModel& m, bool chinese) {
    std::vector<Row> rows = {
        {"花纹编号", Value(m.PatternNumber), "Number"},
        {"花纹类别", Pick(m.ThreeclassName, m.ThreeclassName_English, chinese), "Pattern class"},
        {"建议应用领域", Pick(m.CategoryList, m.CategoryList_English, chinese), "Fields of use"},
        {"注意事项", Value(m.Matter), "Notes"},
    };
    AddPriceRows(rows, m);
    return rows;
}

}  // namespace browse::detail
