/*
 * Walks a serialised stream once from front to back and gives back the text of two members of its
 * first class record. Run checks the header and then calls ReadRecord for one top-level record
 * after another until the end record. Class and array records call ReadRecord again through
 * Members and Elements, so nesting in the stream becomes recursion, limited by a depth count.
 * Values that do not matter are still read, since only that moves the position to the next record.
 * The two members are kept in slots_ and resolved after the end record. Bad input throws
 * Malformed, which ReadFirstClassStrings turns into nullopt.
 */
#include "account/NrbfReader.h"

#include "platform/Utf8.h"

#include <map>
#include <memory>
#include <new>
#include <set>
#include <string_view>
#include <vector>

namespace {

// Record types of the format.
enum Record : std::uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
};

// Member types (BinaryTypeEnumeration).
enum BinaryType : std::uint8_t {
    kPrimitive = 0,
    kString = 1,
    kObject = 2,
    kSystemClass = 3,
    kClass = 4,
    kObjectArray = 5,
    kStringArray = 6,
    kPrimitiveArray = 7,
};

// Primitive types (PrimitiveTypeEnumeration) that can appear as values.
enum Primitive : std::uint8_t {
    kBoolean = 1,
    kByte = 2,
    kChar = 3,
    kDecimal = 5,
    kDouble = 6,
    kInt16 = 7,
    kInt32 = 8,
    kInt64 = 9,
    kSByte = 10,
    kSingle = 11,
    kTimeSpan = 12,
    kDateTime = 13,
    kUInt16 = 14,
    kUInt32 = 15,
    kUInt64 = 16,
};

// Thrown inside the parser for any malformed input; never leaves ReadFirstClassStrings.
struct Malformed {};

// Size in bytes of a fixed-size primitive, 0 for the variable-sized ones (Char, Decimal).
std::size_t FixedSize(std::uint8_t type) {
    switch (type) {
        case kBoolean:
        case kByte:
        case kSByte:
            return 1;
        case kInt16:
        case kUInt16:
            return 2;
        case kInt32:
        case kUInt32:
        case kSingle:
            return 4;
        case kDouble:
        case kInt64:
        case kUInt64:
        case kTimeSpan:
        case kDateTime:
            return 8;
        // An unknown code also gives 0, so a caller that gets 0 must read value by value and leave
        // the refusal to Primitive.
        default:
            return 0;
    }
}

// Accepts the codes 1 to 16 without 4, a gap in the enumeration above.
bool ValidPrimitive(std::uint8_t type) {
    return type >= kBoolean && type <= kUInt64 && type != 4;
}

// What one member or element record turned out to be.
struct Value {
    // Other stands for whatever was read past and cannot be a string member: raw values, arrays
    // and nested classes.
    enum Kind { Null, String, Reference, Other, NullRun, End } kind = Other;
    std::string text;         // String
    std::int32_t id = 0;      // Reference: the object referred to
    std::uint32_t count = 0;  // NullRun: how many members or elements are null

    static Value Of(Kind kind) {
        Value v;
        v.kind = kind;
        return v;
    }
};

// Metadata of a class record, kept for ClassWithId records that reuse it.
struct ClassMeta {
    std::int32_t memberCount = 0;
    // When false, the stream gave only member names, and each member value comes as a full record
    // that tells its own type.
    bool typed = false;
    std::vector<std::uint8_t> types;       // BinaryType per member (typed only)
    // Has the same indexes as `types`; members without a primitive code hold 0.
    std::vector<std::uint8_t> primitives;  // PrimitiveType per member, for kPrimitive members
};

// Reads forward only and keeps all its state in the fields below, so one Parser serves one call of
// Run.
class Parser {
  public:
    explicit Parser(std::span<const std::uint8_t> bytes) : b_(bytes) {}

    std::optional<NrbfStringPair> Run() {
        if (U8() != kHeader) throw Malformed{};
        I32();                                            // root id
        I32();                                            // header id
        if (I32() != 1 || I32() != 0) throw Malformed{};  // format version 1.0
        for (;;) {
            // This is the one call that passes topLevel as true, so the end record is accepted
            // here and nowhere deeper.
            const Value v = ReadRecord(0, /*topLevel=*/true);
            if (v.kind == Value::End) break;
            if (v.kind == Value::Reference || v.kind == Value::NullRun || v.kind == Value::Null) {
                throw Malformed{};  // only inside a class or an array
            }
        }
        if (pos_ != b_.size()) throw Malformed{};  // bytes after the end record
        // A well-formed stream without any class record ends here.
        if (!firstSeen_) return std::nullopt;
        NrbfStringPair pair;
        // Resolving waits until the whole stream is read because a reference may come before its
        // string. If the first member refers to id 3 and the string record with id 3 follows the
        // class, strings_ has it only by now.
        if (!Resolve(slots_[0], pair.first) || !Resolve(slots_[1], pair.second)) {
            return std::nullopt;
        }
        return pair;
    }

  private:
    // Cannot wrap below zero, because Take never moves pos_ past the end.
    std::size_t Left() const { return b_.size() - pos_; }

    const std::uint8_t* Take(std::size_t n) {
        // Comparing with the bytes left, not with pos_ + n, keeps a huge n from overflowing the
        // sum.
        if (n > Left()) throw Malformed{};
        const std::uint8_t* p = b_.data() + pos_;
        pos_ += n;
        return p;
    }
    std::uint8_t U8() { return *Take(1); }
    std::int32_t I32() {
        const std::uint8_t* p = Take(4);
        // The lowest byte comes first: 2C 01 00 00 gives 0x2C + 0x100 = 300. Each byte is widened
        // to unsigned before the shift, so the top one cannot shift into the sign bit of an int.
        return static_cast<std::int32_t>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                                         (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24));
    }
    std::int32_t Count() {
        const std::int32_t n = I32();
        // With negative numbers refused here, callers can cast the count to an unsigned size.
        if (n < 0) throw Malformed{};
        return n;
    }

    // LengthPrefixedString: a length in 7-bit groups (at most five bytes, at most 2^31 - 1),
    // then that many bytes of UTF-8.
    std::string String() {
        std::uint32_t length = 0;
        for (int i = 0;; ++i) {
            const std::uint8_t byte = U8();
            if (i == 4) {
                // The fifth byte supplies bits 28 to 30, so 7 is its largest value. The test also
                // refuses a set continuation bit, which ends the loop at five bytes.
                if (byte > 0x07) throw Malformed{};
                length |= std::uint32_t(byte) << 28;
                break;
            }
            // The groups come lowest first: AC 02 gives 0x2C | (2 << 7) = 44 + 256 = 300.
            length |= std::uint32_t(byte & 0x7f) << (7 * i);
            if ((byte & 0x80) == 0) break;
        }
        // Take checks the length against the bytes left before the string is allocated.
        const std::uint8_t* p = Take(length);
        std::string s(reinterpret_cast<const char*>(p), length);
        if (!platform::utf8::IsValid(s)) throw Malformed{};
        return s;
    }

    void NewObject(std::int32_t id) {
        // Strings, arrays and classes share one set of ids, so an id used twice is refused even
        // when the two objects differ in kind. Zero is kept out because a reference may not use it
        // either.
        if (id == 0 || !objects_.insert(id).second) throw Malformed{};
    }

    // Moves past one raw value without keeping it.
    void Primitive(std::uint8_t type) {
        if (const std::size_t size = FixedSize(type)) {
            Take(size);
        } else if (type == kChar) {
            // A Char is stored as UTF-8, and its first byte tells how many follow: 0x41 stands
            // alone, 0xE2 has two more. A continuation byte such as 0x80 cannot come first and
            // ends up as 4.
            const std::uint8_t lead = U8();
            const std::size_t more = lead < 0x80             ? 0
                                     : (lead & 0xe0) == 0xc0 ? 1
                                     : (lead & 0xf0) == 0xe0 ? 2
                                     : (lead & 0xf8) == 0xf0 ? 3
                                                             : 4;
            if (more == 4) throw Malformed{};
            Take(more);
        } else if (type == kDecimal) {
            // A Decimal is stored as text with a length in front.
            String();
        } else {
            throw Malformed{};
        }
    }

    std::uint8_t PrimitiveType() {
        const std::uint8_t type = U8();
        if (!ValidPrimitive(type)) throw Malformed{};
        return type;
    }

    // ClassInfo: object id, class name, member count, member names.
    std::shared_ptr<ClassMeta> ClassInfo(std::int32_t& id) {
        id = I32();
        // The id is registered before the members are read, so an object nested inside cannot
        // claim the same one.
        NewObject(id);
        String();  // class name: not used
        auto meta = std::make_shared<ClassMeta>();
        meta->memberCount = Count();
        // Each member name takes at least its length byte, so a count above the bytes left cannot
        // be true. This also bounds the type table that MemberTypes allocates.
        if (static_cast<std::size_t>(meta->memberCount) > Left()) throw Malformed{};
        for (std::int32_t i = 0; i < meta->memberCount; ++i) String();
        return meta;
    }

    // MemberTypeInfo: one type per member, then the extra information of each type.
    void MemberTypes(ClassMeta& meta) {
        meta.typed = true;
        // The type bytes of all members come first and their extra information follows in the same
        // order, which is why this takes two passes.
        const std::uint8_t* types = Take(static_cast<std::size_t>(meta.memberCount));
        meta.types.assign(types, types + meta.memberCount);
        meta.primitives.assign(meta.types.size(), 0);
        for (std::size_t i = 0; i < meta.types.size(); ++i) {
            switch (meta.types[i]) {
                case kPrimitive:
                // An array member carries its element code here too. It must be read to stay in
                // step, though Members uses the code only for kPrimitive.
                case kPrimitiveArray:
                    meta.primitives[i] = PrimitiveType();
                    break;
                case kString:
                case kObject:
                case kObjectArray:
                case kStringArray:
                    break;
                case kSystemClass:
                    String();
                    break;
                case kClass:
                    String();
                    I32();  // library of the member's class
                    break;
                default:
                    throw Malformed{};
            }
        }
    }

    void LibraryReference() {
        // The library must have been declared by an earlier library record; ReadRecord collects
        // those ids.
        if (libraries_.count(I32()) == 0) throw Malformed{};
    }

    // Reads the values of one object. A turn of the loop reads one value, but a null run can cover
    // several members. Only for the first class are the values kept.
    void Members(const ClassMeta& meta, bool first, int depth) {
        for (std::int32_t i = 0; i < meta.memberCount; ++i) {
            Value v;
            // A member declared as primitive has just its raw bytes, with no record type in front.
            // Reading it as a record would take its data for a type code.
            if (meta.typed && meta.types[i] == kPrimitive) {
                Primitive(meta.primitives[i]);
                v.kind = Value::Other;
            } else {
                v = ReadRecord(depth + 1, false);
                if (v.kind == Value::End) throw Malformed{};
                // A reference passes here whatever it points to, because its target may not have
                // been read yet. Resolve later finds out whether it is a string.
                if (meta.typed && meta.types[i] == kString && v.kind != Value::String &&
                    v.kind != Value::Reference && v.kind != Value::Null &&
                    v.kind != Value::NullRun) {
                    throw Malformed{};
                }
            }
            std::uint32_t span = 1;
            if (v.kind == Value::NullRun) {
                // A run may not reach past the last member: with 5 members and i = 3, at most 2
                // nulls fit.
                if (v.count > static_cast<std::uint32_t>(meta.memberCount - i)) throw Malformed{};
                span = v.count;
            }
            if (first) {
                // With three members and a run of 2 at i = 1, k = 0 fills slots_[1] and k = 1
                // gives index 2, which is skipped. A run is stored as plain nulls because Resolve
                // does not accept NullRun.
                for (std::uint32_t k = 0; k < span; ++k) {
                    if (i + k < 2)
                        slots_[i + k] = v.kind == Value::NullRun ? Value::Of(Value::Null) : v;
                }
            }
            // The loop adds the last step itself: a run of 2 at i = 1 moves i to 2 here and then
            // to 3.
            i += static_cast<std::int32_t>(span) - 1;
        }
    }

    // `meta` is taken by value: it may be an entry of `metas_`, and the nested records that
    // Members reads may replace that entry while its members are being read.
    // NOLINTNEXTLINE(performance-unnecessary-value-param): the copy keeps it alive
    Value Class(std::shared_ptr<ClassMeta> meta, int depth) {
        const bool first = !firstSeen_;
        // Must be set before Members runs. Otherwise a class nested in the first one would also
        // count as first and overwrite the slots.
        firstSeen_ = true;
        // A first class with fewer than two members leaves a slot that is not a string.
        Members(*meta, first, depth);
        return Value{};
    }

    // Elements of an array: `count` values, each a record (null runs cover several) or, for a
    // primitive element type, a raw value.
    void Elements(std::int64_t count, bool primitive, std::uint8_t primitiveType, int depth) {
        if (primitive) {
            const std::size_t size = FixedSize(primitiveType);
            if (size) {
                // Dividing avoids an overflow in count * size. With 10 bytes left and 4-byte
                // elements, 10 / 4 = 2, so a count of 3 is refused.
                if (static_cast<std::uint64_t>(count) > Left() / size) throw Malformed{};
                Take(static_cast<std::size_t>(count) * size);
                return;
            }
            // Char and Decimal values take at least one byte each, so this bounds the loop.
            if (static_cast<std::uint64_t>(count) > Left()) throw Malformed{};
            for (std::int64_t i = 0; i < count; ++i) Primitive(primitiveType);
            return;
        }
        // The count is not compared with the bytes left, because a null run is short: 1000 null
        // elements can take 5 bytes.
        for (std::int64_t i = 0; i < count;) {
            const Value v = ReadRecord(depth + 1, false);
            if (v.kind == Value::End) throw Malformed{};
            if (v.kind == Value::NullRun) {
                if (v.count > static_cast<std::uint64_t>(count - i)) throw Malformed{};
                i += v.count;
            } else {
                ++i;
            }
        }
    }

    Value ReadRecord(int depth, bool topLevel) {
        // Limits the recursion through Members and Elements, so a deeply nested stream cannot use
        // up the stack.
        if (depth > NrbfReader::kMaxDepth) throw Malformed{};
        std::uint8_t type = U8();
        // Library records can stand in front of any other record, also between members. They are
        // taken here so that they never count as a member or element.
        while (type == kBinaryLibrary) {
            const std::int32_t id = I32();
            if (!libraries_.insert(id).second) throw Malformed{};
            String();  // library name: not used
            type = U8();
        }
        switch (type) {
            case kClassWithId: {
                const std::int32_t id = I32();
                NewObject(id);
                // The second id names an earlier class record whose layout applies. The new object
                // gets no entry of its own in metas_, so later records must name that earlier one
                // too.
                auto meta = metas_.find(I32());
                if (meta == metas_.end()) throw Malformed{};
                return Class(meta->second, depth);
            }
            case kSystemClassWithMembers:
            case kClassWithMembers:
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes: {
                std::int32_t id = 0;
                auto meta = ClassInfo(id);
                if (type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes) {
                    MemberTypes(*meta);
                }
                if (type == kClassWithMembers || type == kClassWithMembersAndTypes) {
                    LibraryReference();
                }
                // Stored before the member values are read, so that an object nested inside can
                // already reuse this layout, as in a linked list.
                metas_[id] = meta;
                return Class(meta, depth);
            }
            case kBinaryObjectString: {
                Value v = Value::Of(Value::String);
                v.id = I32();
                NewObject(v.id);
                v.text = String();
                strings_[v.id] = v.text;
                return v;
            }
            case kBinaryArray: {
                NewObject(I32());
                const std::uint8_t shape = U8();
                if (shape > 5) throw Malformed{};
                const std::int32_t rank = I32();
                if (rank < 1 || rank > 32) throw Malformed{};
                std::int64_t total = 1;
                for (std::int32_t r = 0; r < rank; ++r) {
                    // Neither factor exceeds 2^31 - 1, so the 64-bit product cannot overflow
                    // before the check. Dimensions 3 and 4 give 12 elements; a zero dimension
                    // gives none.
                    total *= Count();
                    if (total > 0x7fffffff) throw Malformed{};
                }
                // Only the shapes 3 to 5 store a lower bound for each dimension.
                if (shape >= 3) {
                    for (std::int32_t r = 0; r < rank; ++r) I32();  // lower bounds
                }
                const std::uint8_t elementType = U8();
                std::uint8_t primitiveType = 0;
                switch (elementType) {
                    case kPrimitive:
                    case kPrimitiveArray:
                        primitiveType = PrimitiveType();
                        break;
                    case kString:
                    case kObject:
                    case kObjectArray:
                    case kStringArray:
                        break;
                    case kSystemClass:
                        String();
                        break;
                    case kClass:
                        String();
                        I32();
                        break;
                    default:
                        throw Malformed{};
                }
                // Only kPrimitive elements are raw values. For an array of primitive arrays, each
                // element is a record again.
                Elements(total, elementType == kPrimitive, primitiveType, depth);
                return Value{};
            }
            case kMemberPrimitiveTyped:
                Primitive(PrimitiveType());
                return Value{};
            case kMemberReference: {
                Value v = Value::Of(Value::Reference);
                v.id = I32();
                if (v.id == 0) throw Malformed{};
                return v;
            }
            case kObjectNull:
                return Value::Of(Value::Null);
            case kMessageEnd:
                // Inside a class or an array, an end record would cut off values that were still
                // announced.
                if (!topLevel) throw Malformed{};
                return Value::Of(Value::End);
            case kObjectNullMultiple256:
            case kObjectNullMultiple: {
                Value v = Value::Of(Value::NullRun);
                const std::int32_t n = type == kObjectNullMultiple256 ? U8() : I32();
                // A run of zero would leave the index in Members and Elements where it was, so it
                // counts as malformed.
                if (n <= 0) throw Malformed{};
                v.count = static_cast<std::uint32_t>(n);
                return v;
            }
            case kArraySinglePrimitive:
            case kArraySingleObject:
            case kArraySingleString: {
                NewObject(I32());
                const std::int32_t length = Count();
                const std::uint8_t primitiveType =
                    type == kArraySinglePrimitive ? PrimitiveType() : 0;
                Elements(length, type == kArraySinglePrimitive, primitiveType, depth);
                return Value{};
            }
            default:
                throw Malformed{};  // method calls and returns, unknown records
        }
    }

    bool Resolve(const Value& v, std::string& out) const {
        switch (v.kind) {
            case Value::Null:
                out.clear();
                return true;
            case Value::String:
                out = v.text;
                return true;
            case Value::Reference: {
                auto s = strings_.find(v.id);
                if (s == strings_.end()) return false;  // missing, or not a string
                out = s->second;
                return true;
            }
            // Covers a slot that was never filled as well as a member that is no string.
            default:
                return false;
        }
    }

    // Only a view: the caller's bytes must outlive the parser.
    std::span<const std::uint8_t> b_;
    std::size_t pos_ = 0;
    // Kept apart from the object ids, so a library and an object may have the same number.
    std::set<std::int32_t> libraries_;
    std::set<std::int32_t> objects_;
    std::map<std::int32_t, std::shared_ptr<ClassMeta>> metas_;
    std::map<std::int32_t, std::string> strings_;
    bool firstSeen_ = false;
    Value slots_[2];
};

}  // namespace

std::optional<NrbfStringPair> NrbfReader::ReadFirstClassStrings(
    std::span<const std::uint8_t> stream) {
    if (stream.empty() || stream.size() > kMaxStreamBytes) return std::nullopt;
    try {
        return Parser(stream).Run();
    } catch (const Malformed&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported like a malformed stream, so the caller has one failure
        // case.
        return std::nullopt;
    }
}
