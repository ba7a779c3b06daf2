#pragma once
// The field tables behind JsonModule. A record's `Fields` list becomes, once per type, a
// table of type-erased member codecs; the reader (service/JsonReader.cpp, a SAX handler that
// fills records while the text is parsed, without building a document) and the writer
// (service/JsonWriter.cpp) both work from that table.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace json_codec {

// One scalar JSON value as the parser reports it.
struct Scalar {
    enum class Kind { Null, Bool, Int, UInt, Float, String };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double number = 0;
    const std::string* text = nullptr;  // Kind::String
};

// Conversions shared by the member codecs; false when the value does not fit the member.
bool ToInt32(const Scalar& value, std::int32_t& out);
bool ToBool(const Scalar& value, bool& out);
bool ToText(const Scalar& value, std::optional<std::string>& out);

// Appends compact JSON text.
class Writer {
  public:
    void Null();
    void Bool(bool value);
    void Int(std::int64_t value);
    void String(std::string_view value);  // invalid UTF-8 is written as U+FFFD
    void BeginObject();
    void Key(std::string_view name);
    void EndObject();
    void BeginArray();
    void EndArray();
    std::string Take() { return std::move(out_); }

  private:
    void BeforeValue();
    std::string out_;
    bool comma_ = false;
};

class RecordTable;

// Where the members of a JSON object go.
struct RecordTarget {
    void* record = nullptr;
    const RecordTable* table = nullptr;
};

// Where the elements of a JSON array go.
struct ListTarget {
    void* list = nullptr;                  // a std::vector<R>
    void* (*append)(void*) = nullptr;      // appends a fresh R to it and returns the R
    const RecordTable* element = nullptr;  // R's table
};

// Reads and writes one member of one record type.
class MemberCodec {
  public:
    virtual ~MemberCodec() = default;
    // What the member takes, for error messages: "an integer", "a string", ...
    virtual const char* Expected() const = 0;
    // A scalar JSON value for the member; false when it does not fit.
    virtual bool Scalar(void* record, const json_codec::Scalar& value) const = 0;
    // A JSON object for the member: resets it to a fresh record and says where it goes.
    virtual bool Object(void*, RecordTarget&) const { return false; }
    // A JSON array for the member: resets it to a fresh list and says where it goes.
    virtual bool Array(void*, ListTarget&) const { return false; }
    virtual void Write(const void* record, Writer& writer) const = 0;
};

// The members of one record type, in the order its `Fields` lists them.
class RecordTable {
  public:
    struct Member {
        std::string_view name;
        std::string folded;  // ASCII lower case
        std::unique_ptr<MemberCodec> codec;
    };
    static constexpr std::size_t kMaxMembers = 64;
    static constexpr std::size_t kMaxNameLength = 128;

    explicit RecordTable(void (*fill)(RecordTable&));
    RecordTable(const RecordTable&) = delete;
    RecordTable& operator=(const RecordTable&) = delete;

    void Add(std::string_view name, std::unique_ptr<MemberCodec> codec);
    const std::vector<Member>& members() const { return members_; }
    // The member named exactly `key`, or -1; the member at `hint` is tried first, since
    // answers usually list members in the record's order.
    int FindExact(std::string_view key, std::size_t hint) const;
    // The member whose name equals `key` ignoring ASCII letter case, or -1.
    int FindFolded(std::string_view key) const;
    void WriteRecord(const void* record, Writer& writer) const;

  private:
    std::vector<Member> members_;
    std::unordered_map<std::string_view, int> exact_;
    std::unordered_map<std::string_view, int> folded_;
    std::size_t longest_ = 0;
};

struct FieldProbe {
    template <class C, class M>
    void operator()(std::string_view, M C::*) {}
};

// A type whose members are listed by `Fields`.
template <class T>
concept Record = requires(FieldProbe& probe) {
    T::Fields(probe);
};

template <Record T>
const RecordTable& TableOf();

template <class R>
void* AppendTo(void* list) {
    auto& items = *static_cast<std::vector<R>*>(list);
    items.emplace_back();
    return &items.back();
}

template <class M>
struct ValueCodec;  // the member types that records may use, below

template <>
struct ValueCodec<std::int32_t> {
    static const char* Expected() { return "an integer"; }
    static bool Scalar(std::int32_t& m, const json_codec::Scalar& v) { return ToInt32(v, m); }
    static void Write(const std::int32_t& m, Writer& w) { w.Int(m); }
};

template <>
struct ValueCodec<bool> {
    static const char* Expected() { return "true or false"; }
    static bool Scalar(bool& m, const json_codec::Scalar& v) { return ToBool(v, m); }
    static void Write(const bool& m, Writer& w) { w.Bool(m); }
};

template <>
struct ValueCodec<std::optional<std::string>> {
    static const char* Expected() { return "a string"; }
    static bool Scalar(std::optional<std::string>& m, const json_codec::Scalar& v) {
        return ToText(v, m);
    }
    static void Write(const std::optional<std::string>& m, Writer& w) {
        if (m)
            w.String(*m);
        else
            w.Null();
    }
};

template <Record R>
struct ValueCodec<std::optional<R>> {
    static const char* Expected() { return "an object"; }
    static bool Scalar(std::optional<R>& m, const json_codec::Scalar& v) {
        if (v.kind != json_codec::Scalar::Kind::Null) return false;
        m.reset();
        return true;
    }
    static bool Object(std::optional<R>& m, RecordTarget& target) {
        m.emplace();
        target = {&*m, &TableOf<R>()};
        return true;
    }
    static void Write(const std::optional<R>& m, Writer& w) {
        if (m)
            TableOf<R>().WriteRecord(&*m, w);
        else
            w.Null();
    }
};

template <Record R>
struct ValueCodec<std::vector<R>> {
    static const char* Expected() { return "an array"; }
    static bool Scalar(std::vector<R>&, const json_codec::Scalar&) { return false; }
    static bool Array(std::vector<R>& m, ListTarget& target) {
        m.clear();
        target = {&m, &AppendTo<R>, &TableOf<R>()};
        return true;
    }
    static void Write(const std::vector<R>& m, Writer& w) {
        w.BeginArray();
        for (const R& item : m) TableOf<R>().WriteRecord(&item, w);
        w.EndArray();
    }
};

template <Record R>
struct ValueCodec<std::optional<std::vector<R>>> {
    using List = ValueCodec<std::vector<R>>;
    static const char* Expected() { return "an array"; }
    static bool Scalar(std::optional<std::vector<R>>& m, const json_codec::Scalar& v) {
        if (v.kind != json_codec::Scalar::Kind::Null) return false;
        m.reset();
        return true;
    }
    static bool Array(std::optional<std::vector<R>>& m, ListTarget& target) {
        m.emplace();
        return List::Array(*m, target);
    }
    static void Write(const std::optional<std::vector<R>>& m, Writer& w) {
        if (m)
            List::Write(*m, w);
        else
            w.Null();
    }
};

template <class T, class M>
class MemberCodecOf final : public MemberCodec {
  public:
    using Codec = ValueCodec<M>;
    explicit MemberCodecOf(M T::*member) : member_(member) {}

    const char* Expected() const override { return Codec::Expected(); }
    bool Scalar(void* record, const json_codec::Scalar& value) const override {
        return Codec::Scalar(static_cast<T*>(record)->*member_, value);
    }
    bool Object(void* record, RecordTarget& target) const override {
        if constexpr (requires(M & m) { Codec::Object(m, target); })
            return Codec::Object(static_cast<T*>(record)->*member_, target);
        else
            return false;
    }
    bool Array(void* record, ListTarget& target) const override {
        if constexpr (requires(M & m) { Codec::Array(m, target); })
            return Codec::Array(static_cast<T*>(record)->*member_, target);
        else
            return false;
    }
    void Write(const void* record, Writer& writer) const override {
        Codec::Write(static_cast<const T*>(record)->*member_, writer);
    }

  private:
    M T::*member_;
};

template <class T>
struct TableBuilder {
    RecordTable& table;
    // `member` may belong to a base of T (the shared status members).
    template <class C, class M>
    void operator()(std::string_view name, M C::*member) {
        M T::*own = member;
        table.Add(name, std::make_unique<MemberCodecOf<T, M>>(own));
    }
};

template <Record T>
const RecordTable& TableOf() {
    static const RecordTable table([](RecordTable& t) {
        TableBuilder<T> builder{t};
        T::Fields(builder);
    });
    return table;
}

// The top-level value of a read: a record (a JSON object) or a list of records (an array).
struct Root {
    bool isList = false;
    RecordTarget record;
    ListTarget list;
};

template <Record T>
Root RootOf(T& record) {
    return Root{false, {&record, &TableOf<T>()}, {}};
}

template <Record R>
Root RootOf(std::vector<R>& list) {
    return Root{true, {}, {&list, &AppendTo<R>, &TableOf<R>()}};
}

// Bounds of one read, far above any real catalogue: an answer past them is refused whole.
struct ReadLimits {
    static constexpr std::size_t kMaxListElements = 100000;  // per list
    static constexpr std::size_t kMaxRecords = 100000;       // list elements and nested records
    static constexpr std::size_t kMaxDepth = 32;             // nested objects and arrays
    static constexpr std::size_t kMaxNotes = 10;             // skipped elements named one by one
};

// Parses `json` into `root`; on failure says why in `error`. List elements that are not
// objects (null, a number, an array, ...) are left out; when `notes` is given, each of the
// first ReadLimits::kMaxNotes is named there ("data[3]: null where a record belongs; element
// skipped"), and a last line counts the rest.
bool ReadRoot(std::string_view json, const Root& root, std::string& error,
              std::vector<std::string>* notes = nullptr);

template <Record T>
void WriteValue(const T& record, Writer& writer) {
    TableOf<T>().WriteRecord(&record, writer);
}

template <Record R>
void WriteValue(const std::vector<R>& list, Writer& writer) {
    ValueCodec<std::vector<R>>::Write(list, writer);
}

}  // namespace json_codec
