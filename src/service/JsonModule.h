#pragma once
// The JSON codec: the one place where the catalog service's JSON text becomes records and
// records become JSON text.
//
// Reading matches each JSON member to the record member of the same name: an exact match
// first, then one that ignores ASCII letter case (an exact match wins whichever comes first
// in the text). Members the record does not declare are skipped; declared members missing from
// the text keep their initial value. JSON null gives none for a string, record or list member.
// A JSON number read into a string member gives its decimal text ("12", "3.5").
// An int member takes an integral JSON number within 32 bits (12 or 12.0, not 1.5); a bool
// member takes true or false. Anything else (null or a string in an int member, an array
// where an object belongs, ...) makes the answer unreadable: the read fails with a message
// naming the member by its path ("data[3].Price"), and the caller's record is left untouched.
// Exception: an element of a list of records that is not an object (null, a number, a
// string, an array) is left out of the list and noted, so one bad element does not cost the
// whole answer. An answer with more than 100,000 elements in a list or records in all, or
// nested deeper than 32 levels, is refused (json_codec::ReadLimits).
// Bytes that are not UTF-8 are replaced by U+FFFD before parsing, so such an answer still
// reads; writing repairs strings the same way.
//
// Record types list their members once in `template <class V> static void Fields(V& v)`
// (see service/ServiceRecords.h); that table drives both directions.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "service/JsonFields.h"

// The result of a read: the value, or why the text could not be read.
template <class T>
struct ReadResult {
    std::optional<T> value;
    std::string error;  // empty on success

    bool ok() const { return value.has_value(); }
    explicit operator bool() const { return ok(); }
};

class JsonModule {
  public:
    // Reads a JSON object into `out` (a record) or a JSON array into `out` (a list of
    // records). On failure returns false, leaves `out` unchanged and, when `error` is given,
    // says why.
    // List elements that are not objects are left out and named in `notes` (see
    // json_codec::ReadRoot); answers past json_codec::ReadLimits are refused.
    template <class T>
    static bool Read(std::string_view json, T& out, std::string* error = nullptr,
                     std::vector<std::string>* notes = nullptr) {
        T fresh{};
        std::string why;
        if (!json_codec::ReadRoot(json, json_codec::RootOf(fresh), why, notes)) {
            if (error) *error = std::move(why);
            return false;
        }
        out = std::move(fresh);
        return true;
    }

    // A new T read from the JSON object `json`.
    template <class T>
    static ReadResult<T> Deserialize(std::string_view json) {
        ReadResult<T> result;
        T value{};
        if (Read(json, value, &result.error)) result.value = std::move(value);
        return result;
    }

    // A new list of T read from the JSON array `json`.
    template <class T>
    static ReadResult<std::vector<T>> DeserializeList(std::string_view json) {
        return Deserialize<std::vector<T>>(json);
    }

    // The JSON text of a record or a list of records, members named and ordered as the
    // record lists them; none is written as null.
    template <class T>
    static std::string Write(const T& value) {
        json_codec::Writer writer;
        json_codec::WriteValue(value, writer);
        return writer.Take();
    }

    template <class T>
    static std::string Serialize(const T& value) {
        return Write(value);
    }
};
