/*
 * Converts scalar JSON values to member types and builds the per-type table that finds a member by
 * its key. A table is filled and indexed once, in its constructor, where a faulty field list stops
 * the program. FindExact and FindFolded both return an index into members(), or -1. WriteRecord
 * walks the same list, so the order in Fields is also the output order.
 */
#include "service/JsonFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace json_codec {
namespace {

// Folds ASCII letters only; the bytes of other UTF-8 characters stay as they are. FindFolded has
// to fold in the same way, or its keys would not match the stored names.
std::string FoldCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A mistake in a record's field table is a programming error: stop at once, loudly.
[[noreturn]] void BadTable(std::string_view what, std::string_view name) {
    std::fprintf(stderr, "JSON field table: %.*s \"%.*s\"\n", static_cast<int>(what.size()),
                 what.data(), static_cast<int>(name.size()), name.data());
    std::abort();
}

}  // namespace

bool ToInt32(const Scalar& value, std::int32_t& out) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    switch (value.kind) {
        case Scalar::Kind::Int:
            if (value.integer < lo || value.integer > hi) return false;
            out = static_cast<std::int32_t>(value.integer);
            return true;
        case Scalar::Kind::UInt:
            if (value.unsignedInteger > static_cast<std::uint64_t>(hi)) return false;
            out = static_cast<std::int32_t>(value.unsignedInteger);
            return true;
        case Scalar::Kind::Float:
            // 12.0 and 1.2e1 are integers written differently; 1.5 is not an integer.
            if (!std::isfinite(value.number) || std::trunc(value.number) != value.number ||
                value.number < lo || value.number > hi)
                return false;
            // Every int32 value is exact in a double, so the range test above makes this cast well
            // defined.
            out = static_cast<std::int32_t>(value.number);
            return true;
        // Null, booleans and quoted numbers are refused: the string "12" is not an integer here.
        default:
            return false;
    }
}

bool ToBool(const Scalar& value, bool& out) {
    if (value.kind != Scalar::Kind::Bool) return false;
    out = value.boolean;
    return true;
}

bool ToText(const Scalar& value, std::optional<std::string>& out) {
    // A 64-bit integer needs at most 20 characters and the shortest form of a double at most 24,
    // so to_chars cannot run out of room and its error code is not checked.
    char buffer[40];
    std::to_chars_result written{};
    switch (value.kind) {
        case Scalar::Kind::Null:
            out.reset();
            return true;
        case Scalar::Kind::String:
            if (out)
                out->assign(*value.text);
            else
                out.emplace(*value.text);
            return true;
        case Scalar::Kind::Int:
            written = std::to_chars(buffer, buffer + sizeof buffer, value.integer);
            break;
        case Scalar::Kind::UInt:
            written = std::to_chars(buffer, buffer + sizeof buffer, value.unsignedInteger);
            break;
        case Scalar::Kind::Float:
            // The shortest text that reads back as the same number: 3.50 gives "3.5".
            written = std::to_chars(buffer, buffer + sizeof buffer, value.number);
            break;
        default:
            return false;
    }
    out.emplace(buffer, written.ptr);
    return true;
}

RecordTable::RecordTable(void (*fill)(RecordTable&)) {
    // All members are added before the indexing starts: the maps hold views, and those in folded_
    // point at strings inside the members, which must not move afterwards.
    fill(*this);
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (!exact_.emplace(members_[i].name, static_cast<int>(i)).second)
            BadTable("member listed twice", members_[i].name);
        if (!folded_.emplace(members_[i].folded, static_cast<int>(i)).second)
            BadTable("member names differ only in letter case", members_[i].name);
        longest_ = std::max(longest_, members_[i].name.size());
    }
}

// The name is kept as a view, so its characters must outlive the table, as those of a string
// literal do.
void RecordTable::Add(std::string_view name, std::unique_ptr<MemberCodec> codec) {
    if (members_.size() >= kMaxMembers) BadTable("too many members at", name);
    if (name.size() > kMaxNameLength) BadTable("member name too long", name);
    members_.reserve(kMaxMembers);  // the lookup tables point into the members
    members_.push_back(Member{name, FoldCase(name), std::move(codec)});
}

int RecordTable::FindExact(std::string_view key, std::size_t hint) const {
    // A hint past the end is ignored, and a wrong one costs one comparison before the hash lookup.
    if (hint < members_.size() && members_[hint].name == key) return static_cast<int>(hint);
    const auto found = exact_.find(key);
    return found == exact_.end() ? -1 : found->second;
}

int RecordTable::FindFolded(std::string_view key) const {
    // Add refuses names longer than kMaxNameLength, so longest_ stays within it and this test also
    // keeps the key inside the buffer below.
    if (key.size() > longest_) return -1;
    char folded[kMaxNameLength];
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        folded[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const auto found = folded_.find(std::string_view(folded, key.size()));
    return found == folded_.end() ? -1 : found->second;
}

// Writes the key of every member, even one without a value: an empty optional comes out as null.
void RecordTable::WriteRecord(const void* record, Writer& writer) const {
    writer.BeginObject();
    for (const Member& member : members_) {
        writer.Key(member.name);
        member.codec->Write(record, writer);
    }
    writer.EndObject();
}

}  // namespace json_codec
