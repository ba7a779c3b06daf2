#pragma once
// The parts the detail views of a material share (the sample, pattern and application-field
// browsers): the index scheme of picture addresses, the list of pictures received for the
// material that is open, and the description and price rows filled from the material's record.
//
// Index scheme: a picture's file name is "<name>_<index>.jpg"; a file name without "_" is the
// picture of index 0 and is handled as "<name>_0.jpg". The index is read from the file name
// (the part after the last "/"), so a "_" in a folder name does not count.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "download/DownLoadManager.h"
#include "service/JsonData.h"

namespace browse::detail {

// The most pictures one material's list is split into; the rest of a longer list is ignored.
inline constexpr std::size_t kMaxPictures = 64;

// The index of `address` by the scheme, or none when its file name does not follow it (more
// than one "_", no ".jpg" after the "_", no digits, or an index beyond 32 bits).
std::optional<std::int32_t> PictureIndex(std::string_view address);
// `address` in its index-0 form when its file name has no "_" (the part before the first
// ".jpg", then "_0.jpg"); any other address as it stands.
std::string IndexZeroForm(std::string_view address);
// The relative paths of a comma-separated picture list, blanks trimmed, empty parts dropped,
// at most kMaxPictures.
std::vector<std::string> SplitPictureList(const JsonData::String& list);

// The pictures received for the material that is open. Every opening gets a number, and a
// picture is accepted only with the number of the opening that asked for it: a picture of a
// material opened before that arrives late never shows in the view of another one.
class PictureList {
  public:
    using Record = DownLoadManager::DownCache;

    // Forgets the pictures of the last opening; `expected` pictures are asked for now.
    // Returns the number the requests of this opening carry.
    std::uint64_t Open(std::size_t expected);
    // Closes the open material: its pictures go and every picture still on its way is dropped.
    void Close() { Open(0); }

    // Takes a picture of opening `opening`; false (and nothing changes) for another opening.
    // The picture goes by its index-0 form when its address has no "_".
    bool Accept(std::uint64_t opening, const Record& record);
    // Sorts by index (stable: pictures outside the scheme follow the indexed ones in arrival
    // order) once every expected picture is in; true when this sorted the list.
    bool SortWhenComplete();

    std::size_t size() const { return pictures_.size(); }
    bool empty() const { return pictures_.empty(); }
    std::size_t expected() const { return expected_; }
    std::int32_t step() const { return step_; }
    struct Picture {
        std::string address;  // the name the main picture takes
        host::PicturePtr picture;
        std::shared_ptr<JsonData::MaterialModel> material;
    };
    const Picture* Current() const;
    const std::vector<Picture>& pictures() const { return pictures_; }

    // Previous / next: false at the first / last picture (nothing moves).
    bool Previous();
    bool Next();
    // "<step + 1>/<count>", empty while no picture is in.
    std::string Counter() const;

  private:
    std::vector<Picture> pictures_;
    std::size_t expected_ = 0;
    std::int32_t step_ = 0;
    std::uint64_t opening_ = 0;
};

// Which price rows a user sees, by the two rights.
struct PriceRows {
    bool guide = false;  // "指导价"
    bool range = false;  // "价格区间"
    bool both = false;   // "指导价/价格区间"
};
PriceRows PriceRowsFor(bool viewGuidePrice, bool viewPriceRange);

// One description row: the row object's name (the Chinese label), the value it shows and its
// label in English.
struct Row {
    std::string name;
    std::string value;
    std::string english;
};
// The rows of a sample and of a pattern in the language chosen; the three price rows are
// always listed (their visibility is PriceRowsFor's). A missing value shows as empty.
std::vector<Row> SampleRows(const JsonData::MaterialModel& sample, bool chinese);
std::vector<Row> PatternRows(const JsonData::MaterialModel& pattern, bool chinese);

// The names of the three price rows.
inline constexpr const char* kGuidePriceRow = "指导价";
inline constexpr const char* kPriceRangeRow = "价格区间";
inline constexpr const char* kBothPricesRow = "指导价/价格区间";

}  // namespace browse::detail
