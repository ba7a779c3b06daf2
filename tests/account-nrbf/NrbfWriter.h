/*
 * Builds a stream in memory by appending to one shared byte vector: small writers for bytes,
 * integers and strings, record writers that put a type byte in front of those, and LoginStream,
 * which joins records into a whole file. The writers return the object, so a chain of calls reads
 * in stream order, and that order is the only structure. Ids and nesting go out as given and
 * unchecked, which lets a test leave out, repeat or contradict a record.
 */
#pragma once
// Writes .NET binary serialisation (MS-NRBF) streams byte by byte, record by record, so that
// tests can build the old remembered-login file and damaged variants of it.
#include <cstdint>
#include <string>
#include <vector>

class NrbfWriter {
  public:
    // Member types of a class record with types.
    enum Type : std::uint8_t { Primitive = 0, String = 1, Object = 2, SystemClass = 3, Class = 4 };
    enum PrimitiveType : std::uint8_t { Int32 = 8, Boolean = 1, Double = 6 };

    struct Member {
        std::string name;
        Type type = String;
        std::uint8_t primitive = 0;  // for Primitive members
    };

    NrbfWriter& Byte(std::uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    NrbfWriter& I32(std::int32_t v) {
        // Lowest byte first, as the format wants; going through unsigned keeps the sign out of the
        // shift. 258 becomes 02 01 00 00 and -1 becomes ff ff ff ff.
        for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i)));
        return *this;
    }
    // A 7-bit encoded length, then the bytes.
    NrbfWriter& Lps(const std::string& s) {
        Length(static_cast<std::uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    NrbfWriter& Length(std::uint32_t n) {
        // Seven bits at a time, lowest first, with the top bit set while more follow: 300 becomes
        // ac 02. The body runs before the test, so that 0 still writes one byte.
        do {
            std::uint8_t b = n & 0x7f;
            n >>= 7;
            if (n) b |= 0x80;
            bytes.push_back(b);
        } while (n);
        return *this;
    }

    NrbfWriter& Header(std::int32_t root = 1, std::int32_t header = -1) {
        return Byte(0).I32(root).I32(header).I32(1).I32(0);
    }
    NrbfWriter& Library(std::int32_t id, const std::string& name =
                                             "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, "
                                             "PublicKeyToken=null") {
        return Byte(12).I32(id).Lps(name);
    }
    NrbfWriter& ClassInfo(std::int32_t id, const std::string& name,
                          const std::vector<Member>& members) {
        I32(id).Lps(name).I32(static_cast<std::int32_t>(members.size()));
        for (const auto& m : members) Lps(m.name);
        return *this;
    }
    NrbfWriter& MemberTypes(const std::vector<Member>& members) {
        for (const auto& m : members) Byte(m.type);
        // The extra data needs a second pass because the format lists the type bytes of all
        // members first. String and Object have none, so two string members give just 01 01.
        for (const auto& m : members) {
            if (m.type == Primitive) Byte(m.primitive);
            if (m.type == SystemClass) Lps("System.Object");
            if (m.type == Class) Lps("Other").I32(2);
        }
        return *this;
    }
    NrbfWriter& ClassWithMembersAndTypes(std::int32_t id, const std::string& name,
                                         const std::vector<Member>& members, std::int32_t library) {
        Byte(5).ClassInfo(id, name, members).MemberTypes(members);
        return I32(library);
    }
    NrbfWriter& SystemClassWithMembersAndTypes(std::int32_t id, const std::string& name,
                                               const std::vector<Member>& members) {
        return Byte(4).ClassInfo(id, name, members).MemberTypes(members);
    }
    NrbfWriter& ClassWithMembers(std::int32_t id, const std::string& name,
                                 const std::vector<Member>& members, std::int32_t library) {
        return Byte(3).ClassInfo(id, name, members).I32(library);
    }
    // Carries no names or types: metadata is the id of an earlier class record whose layout this
    // object shares.
    NrbfWriter& ClassWithId(std::int32_t id, std::int32_t metadata) {
        return Byte(1).I32(id).I32(metadata);
    }
    NrbfWriter& Str(std::int32_t id, const std::string& value) {
        return Byte(6).I32(id).Lps(value);
    }
    NrbfWriter& Ref(std::int32_t id) { return Byte(9).I32(id); }
    NrbfWriter& Null() { return Byte(10); }
    NrbfWriter& NullMultiple256(std::uint8_t n) { return Byte(13).Byte(n); }
    NrbfWriter& PrimitiveTyped(std::uint8_t type, std::int32_t v) {
        return Byte(8).Byte(type).I32(v);
    }
    // Writes only the head; the caller appends the elements as records, and length may disagree
    // with them.
    NrbfWriter& ArraySingleString(std::int32_t id, std::int32_t length) {
        return Byte(17).I32(id).I32(length);
    }
    NrbfWriter& ArraySinglePrimitiveInt32(std::int32_t id, const std::vector<std::int32_t>& v) {
        Byte(15).I32(id).I32(static_cast<std::int32_t>(v.size())).Byte(Int32);
        for (auto x : v) I32(x);
        return *this;
    }
    NrbfWriter& End() { return Byte(11); }

    std::vector<std::uint8_t> bytes;
};

// The members of the remembered login, in the order the class declares them.
inline std::vector<NrbfWriter::Member> LoginMembers() {
    return {{"name", NrbfWriter::String, 0}, {"password", NrbfWriter::String, 0}};
}

// The file as the old program wrote it: header, library, the class record with its two string
// members, end.
inline std::vector<std::uint8_t> LoginStream(const std::string& name, const std::string& password) {
    NrbfWriter w;
    w.Header().Library(2).ClassWithMembersAndTypes(1, "LoginWindow+PlayerData", LoginMembers(), 2);
    // The values follow in member order. Id 1 of the class is also Header's default root, 2 ties
    // the class to its library, and 3 and 4 keep the strings' ids distinct.
    w.Str(3, name).Str(4, password).End();
    return w.bytes;
}
