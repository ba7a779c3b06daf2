#include "account/NrbfReader.h"

#include "NrbfWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using W = NrbfWriter;

namespace {

std::optional<NrbfStringPair> Read(const Bytes& bytes) {
    return NrbfReader::ReadFirstClassStrings(bytes);
}

void ExpectPair(const Bytes& bytes, const std::string& first, const std::string& second) {
    const auto pair = Read(bytes);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->first, first);
    EXPECT_EQ(pair->second, second);
}

Bytes FromText(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

}  // namespace

TEST(NrbfReader, ReadsTheLoginAsTheOldProgramWroteIt) {
    ExpectPair(LoginStream("alice", "pa55word"), "alice", "pa55word");
}

TEST(NrbfReader, ReadsLongAndNonAsciiStrings) {
    // 300 bytes need a two-byte length; 20000 bytes a three-byte one.
    const std::string longName(300, 'n');
    const std::string longPassword(20000, 'p');
    ExpectPair(LoginStream(longName, longPassword), longName, longPassword);
    ExpectPair(LoginStream("张三", "密码€😀"), "张三", "密码€😀");
    ExpectPair(LoginStream("", ""), "", "");
}

TEST(NrbfReader, StringMembersMayBeReferencesOrNull) {
    // Equal strings are written once; the second member refers to the first.
    W same;
    same.Header().Library(2).ClassWithMembersAndTypes(1, "PlayerData", LoginMembers(), 2);
    same.Str(3, "same").Ref(3).End();
    ExpectPair(same.bytes, "same", "same");

    W nullPassword;
    nullPassword.Header().Library(2).ClassWithMembersAndTypes(1, "PlayerData", LoginMembers(), 2);
    nullPassword.Str(3, "bob").Null().End();
    ExpectPair(nullPassword.bytes, "bob", "");

    W nullRun;  // both members null in one record
    nullRun.Header().Library(2).ClassWithMembersAndTypes(1, "PlayerData", LoginMembers(), 2);
    nullRun.NullMultiple256(2).End();
    ExpectPair(nullRun.bytes, "", "");

    // A reference to a string that comes later in the stream.
    W forward;
    forward.Header().Library(2).ClassWithMembersAndTypes(1, "PlayerData", LoginMembers(), 2);
    forward.Str(3, "carol").Ref(7).Str(7, "later").End();
    ExpectPair(forward.bytes, "carol", "later");
}

TEST(NrbfReader, ReadsTheOtherClassRecordKinds) {
    W system;
    system.Header().SystemClassWithMembersAndTypes(1, "PlayerData", LoginMembers());
    system.Str(2, "sys").Str(3, "pw").End();
    ExpectPair(system.bytes, "sys", "pw");

    W untyped;  // members without type information: every value is a record
    untyped.Header().Library(2).ClassWithMembers(1, "PlayerData", LoginMembers(), 2);
    untyped.Str(3, "plain").Str(4, "pw").End();
    ExpectPair(untyped.bytes, "plain", "pw");

    W objectTyped;  // members declared as objects that hold strings
    objectTyped.Header().Library(2).ClassWithMembersAndTypes(
        1, "PlayerData", {{"name", W::Object, 0}, {"password", W::Object, 0}}, 2);
    objectTyped.Str(3, "obj").Str(4, "pw").End();
    ExpectPair(objectTyped.bytes, "obj", "pw");
}

TEST(NrbfReader, SkipsFurtherMembersAndRecords) {
    W w;
    w.Header().Library(2).ClassWithMembersAndTypes(1, "PlayerData",
                                                   {{"name", W::String, 0},
                                                    {"password", W::String, 0},
                                                    {"count", W::Primitive, W::Int32},
                                                    {"flag", W::Primitive, W::Boolean},
                                                    {"inner", W::Class, 0},
                                                    {"list", W::Object, 0},
                                                    {"numbers", W::Object, 0}},
                                                   2);
    w.Str(3, "dave").Str(4, "pw").I32(42).Byte(1);
    // The nested class record, its own strings, a string array and an int array.
    w.Library(5, "Other").ClassWithMembersAndTypes(6, "Inner", LoginMembers(), 5);
    w.Str(7, "inner-name").Null();
    w.ArraySingleString(8, 4).Str(9, "x").Null().Ref(9).Null();
    w.ArraySinglePrimitiveInt32(10, {1, 2, 3});
    // A later record that reuses the class's metadata; its "inner" reuses Inner's.
    w.ClassWithId(11, 1).Str(12, "second").Str(13, "record").I32(1).Byte(0);
    w.ClassWithId(14, 6).Null().Null();  // inner: name, password
    w.Null().Null();                     // list, numbers
    w.PrimitiveTyped(W::Int32, 5);       // a top-level primitive
    w.End();
    // Only the first class record's first two members are taken.
    ExpectPair(w.bytes, "dave", "pw");
}

TEST(NrbfReader, FirstMembersThatAreNotStringsGiveNothing) {
    W number;
    number.Header().Library(2).ClassWithMembersAndTypes(
        1, "PlayerData", {{"id", W::Primitive, W::Int32}, {"password", W::String, 0}}, 2);
    number.I32(7).Str(3, "pw").End();
    EXPECT_FALSE(Read(number.bytes));

    W one;
    one.Header().Library(2).ClassWithMembersAndTypes(1, "PlayerData", {{"name", W::String, 0}}, 2);
    one.Str(3, "only").End();
    EXPECT_FALSE(Read(one.bytes));

    W nestedFirst;  // the first member holds a class, not a string
    nestedFirst.Header().Library(2).ClassWithMembers(1, "PlayerData", LoginMembers(), 2);
    nestedFirst.ClassWithMembers(3, "Inner", LoginMembers(), 2).Str(4, "a").Str(5, "b");
    nestedFirst.Str(6, "pw").End();
    EXPECT_FALSE(Read(nestedFirst.bytes));

    W typedMismatch;  // declared String, but holds a primitive record
    typedMismatch.Header().Library(2).ClassWithMembersAndTypes(1, "PlayerData", LoginMembers(), 2);
    typedMismatch.PrimitiveTyped(W::Int32, 1).Str(3, "pw").End();
    EXPECT_FALSE(Read(typedMismatch.bytes));

    W noClass;
    noClass.Header().Str(1, "lonely").End();
    EXPECT_FALSE(Read(noClass.bytes));
}

TEST(NrbfReader, InconsistentReferencesAndIdsGiveNothing) {
    const auto login = [](auto members) {
        W w;
        w.Header().Library(2).ClassWithMembersAndTypes(1, "PlayerData", LoginMembers(), 2);
        members(w);
        return w.End().bytes;
    };
    EXPECT_FALSE(Read(login([](W& w) { w.Str(3, "a").Ref(99); })));  // refers to nothing
    EXPECT_FALSE(Read(login([](W& w) { w.Str(3, "a").Ref(1); })));   // refers to the class
    EXPECT_FALSE(Read(login([](W& w) { w.Str(3, "a").Ref(0); })));
    EXPECT_FALSE(Read(login([](W& w) { w.Str(3, "a").Str(3, "b"); })));  // id used twice
    EXPECT_FALSE(Read(login([](W& w) { w.Str(1, "a").Str(4, "b"); })));  // the class's id
    EXPECT_FALSE(Read(login([](W& w) { w.Str(0, "a").Str(4, "b"); })));
    EXPECT_FALSE(Read(login([](W& w) { w.NullMultiple256(3); })));  // more nulls than members
    EXPECT_FALSE(Read(login([](W& w) { w.NullMultiple256(0); })));

    W unknownLibrary;
    unknownLibrary.Header().ClassWithMembersAndTypes(1, "PlayerData", LoginMembers(), 2);
    unknownLibrary.Str(3, "a").Str(4, "b").End();
    EXPECT_FALSE(Read(unknownLibrary.bytes));

    W unknownMetadata;  // ClassWithId naming no earlier class
    unknownMetadata.Header().ClassWithId(1, 5).Str(3, "a").Str(4, "b").End();
    EXPECT_FALSE(Read(unknownMetadata.bytes));

    W topLevelReference;
    topLevelReference.Header().Ref(1).End();
    EXPECT_FALSE(Read(topLevelReference.bytes));
}

TEST(NrbfReader, EveryTruncationGivesNothing) {
    const Bytes good = LoginStream("alice", "pa55word");
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        EXPECT_FALSE(Read(Bytes(good.begin(), good.begin() + long(cut)))) << "cut at " << cut;
    }
    Bytes trailing = good;
    trailing.push_back(0);
    EXPECT_FALSE(Read(trailing));  // bytes after the end record
}

TEST(NrbfReader, AbsurdLengthsAndCountsGiveNothingQuickly) {
    const auto start = std::chrono::steady_clock::now();
    // A string claiming 2^31 - 1 bytes.
    W hugeString;
    hugeString.Header().Library(2).ClassWithMembersAndTypes(1, "P", LoginMembers(), 2);
    hugeString.Byte(6).I32(3).Length(0x7fffffff).Byte('x');
    EXPECT_FALSE(Read(hugeString.bytes));

    // A length with more than five 7-bit groups, and a fifth group too large.
    W longLength;
    longLength.Header().Library(2).ClassWithMembersAndTypes(1, "P", LoginMembers(), 2);
    longLength.Byte(6).I32(3).Byte(0x80).Byte(0x80).Byte(0x80).Byte(0x80).Byte(0x10).Byte('x');
    EXPECT_FALSE(Read(longLength.bytes));

    // Member counts: enormous, and negative.
    for (std::int32_t count : {0x7fffffff, -1, -2147483647 - 1}) {
        W w;
        w.Header().Library(2).Byte(5).I32(1).Lps("P").I32(count).Lps("name").Lps("password");
        w.Byte(1).Byte(1).I32(2).Str(3, "a").Str(4, "b").End();
        EXPECT_FALSE(Read(w.bytes)) << count;
    }

    // Arrays of 2^31 - 1 elements, with very few bytes behind them.
    W hugeArray;
    hugeArray.Header().ArraySingleString(1, 0x7fffffff).Null().End();
    EXPECT_FALSE(Read(hugeArray.bytes));
    W hugePrimitiveArray;
    hugePrimitiveArray.Header().Byte(15).I32(1).I32(0x7fffffff).Byte(W::Double).End();
    EXPECT_FALSE(Read(hugePrimitiveArray.bytes));
    W hugeRank;  // a rectangular array whose dimensions multiply beyond 2^31
    hugeRank.Header().Byte(7).I32(1).Byte(2).I32(2).I32(0x10000).I32(0x10000).Byte(1).End();
    EXPECT_FALSE(Read(hugeRank.bytes));

    // Too large as a whole.
    Bytes big = LoginStream("a", std::string(NrbfReader::kMaxStreamBytes, 'p'));
    EXPECT_FALSE(Read(big));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(NrbfReader, DeepNestingGivesNothingWithoutExhaustingTheStack) {
    W w;
    w.Header().Library(2);
    const std::vector<W::Member> one = {{"inner", W::Object, 0}};
    for (int i = 0; i < 100000; ++i) w.ClassWithMembersAndTypes(i + 1, "N", one, 2);
    EXPECT_FALSE(Read(w.bytes));

    // Nesting within the limit is fine.
    W ok;
    ok.Header().Library(2).ClassWithMembersAndTypes(
        1, "P", {{"name", W::String, 0}, {"password", W::String, 0}, {"inner", W::Object, 0}}, 2);
    ok.Str(2, "n").Str(3, "p");
    for (int i = 0; i < 20; ++i) ok.ClassWithMembersAndTypes(10 + i, "N", one, 2);
    ok.Null().End();
    ExpectPair(ok.bytes, "n", "p");
}

TEST(NrbfReader, OtherFormatsGiveNothing) {
    W badVersion;
    badVersion.Byte(0).I32(1).I32(-1).I32(2).I32(0);
    badVersion.Library(2).ClassWithMembersAndTypes(1, "P", LoginMembers(), 2);
    badVersion.Str(3, "a").Str(4, "b").End();
    EXPECT_FALSE(Read(badVersion.bytes));

    W methodCall;  // remoting records are not a remembered login
    methodCall.Header().Byte(21).I32(0).End();
    EXPECT_FALSE(Read(methodCall.bytes));

    W badUtf8;
    badUtf8.Header().Library(2).ClassWithMembersAndTypes(1, "P", LoginMembers(), 2);
    badUtf8.Byte(6).I32(3).Lps("\xc3\x28").Str(4, "b").End();
    EXPECT_FALSE(Read(badUtf8.bytes));

    for (const std::string& text :
         {std::string(), std::string("{\"name\":\"a\",\"password\":\"b\"}"),
          std::string("<?xml version=\"1.0\"?><PlayerData/>"), std::string(64, '\0'),
          std::string("VKCRED1\0", 8) + std::string(60, 'x')}) {
        EXPECT_FALSE(Read(FromText(text)));
    }
    std::mt19937 random(12345);
    for (int i = 0; i < 2000; ++i) {
        Bytes noise(1 + random() % 200);
        for (auto& b : noise) b = static_cast<std::uint8_t>(random());
        if (i % 2) noise[0] = 0;  // start like a header
        Read(noise);              // must return, whatever it says
    }
}
