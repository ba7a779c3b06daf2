/*
 * Computes page counts, moves and counter text from three numbers: page size, record count and
 * current page. Take sets the last two for a new list; the moves then keep the page between 1 and
 * the page count, except that an empty list stays on page 1 of 0.
 */
#include "browse/PageCursor.h"

#include <algorithm>

namespace browse {

PageCursor::PageCursor(std::int32_t pageSize) : pageSize_(std::max<std::int32_t>(1, pageSize)) {}

std::int32_t PageCursor::PageCount(std::int32_t records, std::int32_t pageSize) {
    if (records <= 0) return 0;
    // Guards the division against a size of 0 or less. With size 14, 28 records give 2 pages and
    // 29 give 3.
    pageSize = std::max<std::int32_t>(1, pageSize);
    return records / pageSize + (records % pageSize != 0 ? 1 : 0);
}

void PageCursor::Take(std::int32_t records) {
    cout_ = std::max<std::int32_t>(0, records);
    coutPage_ = PageCount(cout_, pageSize_);
    nowPage_ = 1;
}

bool PageCursor::Previous() {
    if (nowPage_ < 2) return false;
    --nowPage_;
    return true;
}

bool PageCursor::Next() {
    if (nowPage_ >= coutPage_) return false;
    ++nowPage_;
    return true;
}

bool PageCursor::GoTo(std::string_view typed) {
    const std::int64_t n = ReadPageNumber(typed);
    // Checked before the cast, so the value fits 32 bits. The page already shown is accepted as
    // well and gives true.
    if (n <= 0 || n > coutPage_) return false;
    nowPage_ = static_cast<std::int32_t>(n);
    return true;
}

std::int32_t PageCursor::CountOnPage() const {
    // 29 records in pages of 14 leave 1 on page 3; on page 1 the 29 left are cut to 14.
    const std::int32_t left = cout_ - FirstIndex();
    return std::clamp<std::int32_t>(left, 0, pageSize_);
}

std::string PageCursor::Counter(std::string_view suffix) const {
    std::string text = std::to_string(nowPage_) + "/" + std::to_string(coutPage_);
    text += suffix;
    return text;
}

std::int64_t PageCursor::ReadPageNumber(std::string_view typed) {
    constexpr std::size_t kMaxDigits = 10;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
    bool negative = false;
    if (!typed.empty() && (typed.front() == '+' || typed.front() == '-')) {
        negative = typed.front() == '-';
        typed.remove_prefix(1);
    }
    // Ten digits cannot overflow 64 bits; leading zeros count towards the limit, and a lone sign
    // gives 0.
    if (typed.empty() || typed.size() > kMaxDigits) return 0;
    std::int64_t value = 0;
    for (const char c : typed) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

}  // namespace browse
