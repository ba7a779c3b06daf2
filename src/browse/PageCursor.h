#pragma once
// The arithmetic of a paged result list: how many pages a list of records makes, which page
// is shown, and the moves between pages (previous, next, go to a typed page number). Pages are
// counted from 1; a move that would leave the pages is refused and changes nothing.
#include <cstdint>
#include <string>
#include <string_view>

namespace browse {

class PageCursor {
  public:
    // Records per page on the desktop tile pools.
    static constexpr std::int32_t kPoolSize = 14;

    explicit PageCursor(std::int32_t pageSize = kPoolSize);

    // Pages for `records` records: records / pageSize, plus one for a remainder (0 for none).
    static std::int32_t PageCount(std::int32_t records, std::int32_t pageSize);

    // Takes a new list of `records` records and shows page 1.
    void Take(std::int32_t records);

    // Each returns whether the page changed.
    bool Previous();
    bool Next();
    // A page number as the user typed it: decimal digits (surrounding blanks allowed, a
    // leading sign allowed). Empty, not a number, 0, negative or past the last page: refused.
    bool GoTo(std::string_view typed);

    std::int32_t cout() const { return cout_; }
    std::int32_t coutPage() const { return coutPage_; }
    std::int32_t nowPage() const { return nowPage_; }
    std::int32_t pageSize() const { return pageSize_; }
    // Index of the first record of the page shown.
    std::int32_t FirstIndex() const { return pageSize_ * (nowPage_ - 1); }
    // Records on the page shown.
    std::int32_t CountOnPage() const;
    // "nowPage/coutPage" followed by `suffix`.
    std::string Counter(std::string_view suffix = {}) const;

    // The typed page number, or 0 when the text is not a number.
    static std::int64_t ReadPageNumber(std::string_view typed);

  private:
    std::int32_t pageSize_;
    std::int32_t cout_ = 0;
    std::int32_t coutPage_ = 0;
    std::int32_t nowPage_ = 1;
};

}  // namespace browse
