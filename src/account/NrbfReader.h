#pragma once
// Reads the old remembered-login file: a .NET binary serialisation stream (the published
// MS-NRBF format) of one class record whose first two members are strings. The reader walks
// the whole stream (header, libraries, class records, strings, arrays, nulls, references, the
// end record), bounds every length and count by the bytes that are there, and refuses anything
// inconsistent. Library and class names are not looked at.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct NrbfStringPair {
    std::string first;
    std::string second;
};

class NrbfReader {
  public:
    // Larger streams are refused.
    static constexpr std::size_t kMaxStreamBytes = 1024 * 1024;
    // Deepest nesting of records inside records that is accepted.
    static constexpr int kMaxDepth = 64;

    // The values of the first two members of the stream's first class record, when the stream
    // is well formed up to its end record and both members are strings (a null string member
    // reads as empty). nullopt for anything else.
    static std::optional<NrbfStringPair> ReadFirstClassStrings(
        std::span<const std::uint8_t> stream);
};
