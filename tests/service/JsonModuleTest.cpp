// Reading and writing records: member matching, initial values, none, number texts, the
// answers that cannot be read, and bytes that are not UTF-8.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RecordFiller.h"
#include "service/JsonData.h"
#include "service/JsonModule.h"

namespace {

using MaterialModel = JsonData::MaterialModel;
using ThreeData = JsonData::ThreeData;
using UserData = JsonData::UserData;

// The check is non-fatal, so after a failed read the caller still gets a record, left at its
// initial values, and its own expectations go on to run.
template <class T>
T ReadOk(std::string_view json) {
    T out{};
    std::string error;
    EXPECT_TRUE(JsonModule::Read(json, out, &error)) << json << " -> " << error;
    return out;
}

// The counterpart of ReadOk for input that must be refused; it hands back the error text so the
// caller can look for a path or a phrase in it.
template <class T>
std::string ReadError(std::string_view json) {
    T out{};
    std::string error;
    EXPECT_FALSE(JsonModule::Read(json, out, &error)) << json;
    return error;
}

// ---- Round trips: every record, every member.

template <class T>
class RoundTrip : public ::testing::Test {};
using AllRecords = ::testing::Types<
    JsonData::TokenData, JsonData::UserNmaeData, JsonData::data, MaterialModel,
    JsonData::MaterialcategoryBookModel, JsonData::ColorData, JsonData::Trends, JsonData::Company,
    JsonData::CompanyInformation, JsonData::CompanyInformationTextModel,
    JsonData::CompanyInformationVideoModel, JsonData::ThreeSample, JsonData::Stuffs, ThreeData,
    JsonData::MaterialcategoryBookModelData, JsonData::ColorList, JsonData::GetTrendsData,
    JsonData::GetCompang, JsonData::GetCompanyInformationData, JsonData::GetTreeSample, UserData,
    JsonData::Register, JsonData::VRClientCustomerStoreRequestModel, JsonData::Config>;
// Instantiates the test below once for each type in the list, so a new record type is covered only
// after it is added there.
TYPED_TEST_SUITE(RoundTrip, AllRecords);

// First requires that the filled record writes differently from a default one; otherwise a reader
// that dropped everything could still pass.
TYPED_TEST(RoundTrip, EveryMemberSurvivesWriteAndRead) {
    const TypeParam filled = testing_records::Filled<TypeParam>();
    const std::string text = JsonModule::Write(filled);
    ASSERT_NE(text, JsonModule::Write(TypeParam{})) << "filling changed nothing";
    // The text is JSON whose members are exactly the record's, in its order.
    const auto doc = nlohmann::ordered_json::parse(text);
    // The names are compared by position, which needs ordered_json because plain json sorts its
    // keys. The sizes are asserted equal first so that the index cannot run past the member table.
    const auto& members = json_codec::TableOf<TypeParam>().members();
    ASSERT_EQ(doc.size(), members.size());
    std::size_t i = 0;
    for (const auto& item : doc.items()) EXPECT_EQ(item.key(), members[i++].name);

    TypeParam back{};
    std::string error;
    ASSERT_TRUE(JsonModule::Read(text, back, &error)) << error;
    // Comparing the two texts avoids needing an equality operator on the records; a member that
    // came back with another value would change the second text.
    EXPECT_EQ(JsonModule::Write(back), text);
}

TEST(JsonWrite, NoneIsNullAndTextIsEscaped) {
    MaterialModel m;
    m.id = -5;
    // The length is given as 11 bytes: eight single-byte characters, counting the quote,
    // backslash, newline, control character and space, then three bytes for the last character in
    // UTF-8. The space also ends the \x01 escape.
    m.SampleName = std::string("a\"b\\c\n\x01 名", 11);
    const auto doc = nlohmann::json::parse(JsonModule::Write(m));
    EXPECT_EQ(doc["id"], -5);
    EXPECT_EQ(doc["SampleName"], std::string("a\"b\\c\n\x01 名", 11));
    EXPECT_TRUE(doc["ImgUrl"].is_null());
    EXPECT_EQ(doc["isCollect"], false);
}

TEST(JsonWrite, ListsOfRecords) {
    std::vector<JsonData::data> list(2);
    // The first element keeps its initial values, so finding 9 at index 1 shows that the order of
    // the list is kept.
    list[1].CategoryId = 9;
    const auto doc = nlohmann::json::parse(JsonModule::Serialize(list));
    ASSERT_TRUE(doc.is_array());
    EXPECT_EQ(doc[1]["CategoryId"], 9);
    auto back = JsonModule::DeserializeList<JsonData::data>(JsonModule::Serialize(list));
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(back.value->at(1).CategoryId, 9);
}

// ---- Matching member names.

TEST(JsonRead, NamesMatchIgnoringLetterCase) {
    // The names differ from the declared ones in both directions, all lower and all upper case, so
    // matching must fold both sides.
    const auto m = ReadOk<MaterialModel>(
        R"({"samplename":"low","IMGURL":"up","Id":7,"ISCOLLECT":true,"oneclassid":3})");
    EXPECT_EQ(m.SampleName, "low");
    EXPECT_EQ(m.ImgUrl, "up");
    EXPECT_EQ(m.id, 7);
    EXPECT_TRUE(m.isCollect);
    EXPECT_EQ(m.OneclassId, 3);
}

// The result must not depend on which spelling comes first. In the third text the exact name sits
// between two folded ones, so neither an earlier nor a later folded match may replace it.
TEST(JsonRead, ExactNameWinsOverCaseInsensitiveInEitherOrder) {
    for (const char* json : {R"({"SampleName":"exact","samplename":"folded"})",
                             R"({"samplename":"folded","SampleName":"exact"})",
                             R"({"SAMPLENAME":"folded","SampleName":"exact","sampleName":"x"})"}) {
        EXPECT_EQ(ReadOk<MaterialModel>(json).SampleName, "exact") << json;
    }
    // The same for a list member: the exact one is kept whole, not merged.
    const auto t = ReadOk<ThreeData>(R"({"data":[{"id":1}],"DATA":[{"id":2},{"id":3}]})");
    // Merging would give three elements, and letting the later folded list win would give two
    // starting with id 2.
    ASSERT_EQ(t.data->size(), 1u);
    EXPECT_EQ(t.data->at(0).id, 1);
}

// The skipped parts hold values that would be refused in a declared member, such as an id of "not
// an int" or null. The read succeeds because a dropped value is passed over and never checked
// against the member types.
TEST(JsonRead, UndeclaredMembersAreDroppedWhateverTheyHold) {
    const auto t = ReadOk<ThreeData>(
        R"({"extra":{"a":[1,{"b":[null,true,"x"]}],"c":{}},"data":[{"id":4,"Price":"abc",)"
        R"("nested":[[1,2],[{"id":"not an int"}]]}],"more":[{"id":null}],"tail":1.5})");
    ASSERT_EQ(t.data->size(), 1u);
    EXPECT_EQ(t.data->at(0).id, 4);
}

// ---- Initial values and none.

TEST(JsonRead, MissingMembersKeepTheirInitialValues) {
    const auto t = ReadOk<ThreeData>(R"({"ServiceName":"s"})");
    // The starting value differs by record: the list in ThreeData begins present and empty, while
    // the record in UserData below begins as none. Code that uses data therefore has to check for
    // none by type.
    ASSERT_TRUE(t.data.has_value());
    EXPECT_TRUE(t.data->empty());
    EXPECT_EQ(t.ResponseStatus, 0);
    EXPECT_FALSE(t.ResponseMessage.has_value());

    EXPECT_FALSE(ReadOk<UserData>("{}").data.has_value());
    EXPECT_FALSE(ReadOk<JsonData::MaterialcategoryBookModel>("{}").Product.has_value());
    EXPECT_FALSE(ReadOk<JsonData::CompanyInformation>("{}").TextModel.has_value());
    // An empty array gives a list that is present with no elements, not none.
    EXPECT_TRUE(ReadOk<JsonData::ColorList>(R"({"data":[]})").data->empty());
}

// Null is not the same as missing: it replaces the initial empty list with none.
TEST(JsonRead, NullGivesNoneForStringsRecordsAndLists) {
    const auto t = ReadOk<ThreeData>(R"({"data":null,"ServiceName":null})");
    EXPECT_FALSE(t.data.has_value());
    EXPECT_FALSE(t.ServiceName.has_value());
    const auto u = ReadOk<UserData>(R"({"data":null})");
    EXPECT_FALSE(u.data.has_value());
    // When the exact name is repeated the last one counts, so null removes the "a" read before it.
    const auto m = ReadOk<MaterialModel>(R"({"SampleName":"a","SampleName":null})");
    EXPECT_FALSE(m.SampleName.has_value());
}

// The text comes from the parsed value and not from the characters in the answer, so "3.50" gives
// "3.5" and "1e2" gives "100". The largest unsigned 64-bit number must keep all its digits, which
// a double could not hold.
TEST(JsonRead, NumberInAStringMemberGivesItsDecimalText) {
    const struct {
        const char* number;
        const char* text;
    } cases[] = {{"12", "12"},    {"-7", "-7"},   {"3.5", "3.5"},
                 {"3.50", "3.5"}, {"1e2", "100"}, {"18446744073709551615", "18446744073709551615"},
                 {"0", "0"}};
    for (const auto& c : cases) {
        const auto u = ReadOk<UserData>(std::string(R"({"ResponseStatus":)") + c.number + "}");
        EXPECT_EQ(u.ResponseStatus, c.text) << c.number;
    }
}

TEST(JsonRead, IntegralNumbersInIntMembers) {
    // A number written with a decimal point is taken if it has no fractional part, so 12.0 reads
    // as 12 while 1.5 is refused in the test below.
    EXPECT_EQ(ReadOk<MaterialModel>(R"({"id":12.0})").id, 12);
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int
    // literal.
    EXPECT_EQ(ReadOk<MaterialModel>(R"({"id":-2147483648})").id, -2147483647 - 1);
    EXPECT_EQ(ReadOk<MaterialModel>(R"({"id":2147483647})").id, 2147483647);
}

// ---- Answers that cannot be read.

TEST(JsonRead, WrongValueInAnIntOrBoolMemberIsUnreadableWithItsPath) {
    // Null is refused here although strings, records and lists accept it, because an int member
    // has no none state to hold it. The list also includes the first value past each end of the
    // 32-bit range.
    const char* badInts[] = {"null", R"("abc")", R"("12")",    "1.5",         "true",
                             "{}",   "[]",       "2147483648", "-2147483649", "1e300"};
    for (const char* value : badInts) {
        // The first element is good and the second bad, so the path must carry index 1. The answer
        // spells the member "Id" but the error must use the declared name, giving "data[1].id".
        const std::string json =
            std::string(R"({"data":[{"id":1},{"Id":)") + value + R"(,"SampleName":"x"}]})";
        const std::string error = ReadError<ThreeData>(json);
        EXPECT_NE(error.find("data[1].id"), std::string::npos) << value << ": " << error;
    }
    // Numbers do not stand in for booleans: 1 and 0 are refused just as the string "true" is.
    for (const char* value : {"null", "1", "0", R"("true")", "[]"}) {
        const std::string error =
            ReadError<MaterialModel>(std::string(R"({"isCollect":)") + value + "}");
        EXPECT_NE(error.find("isCollect"), std::string::npos) << value << ": " << error;
    }
}

// A value of the wrong kind fails the whole read and the error gives its path; at the top level,
// where there is no member name, the path is "the answer". True in a string member is refused,
// while a number there is accepted.
TEST(JsonRead, WrongShapeIsUnreadable) {
    const struct {
        const char* json;
        const char* path;
    } cases[] = {
        {R"({"data":{}})", "data"},
        {R"({"data":"list"})", "data"},
        {R"({"data":[{"SampleName":{}}]})", "data[0].SampleName"},
        {R"({"data":[{"SampleName":true}]})", "data[0].SampleName"},
        {R"([])", "the answer"},
        {R"("text")", "the answer"},
        {R"(null)", "the answer"},
    };
    for (const auto& c : cases) {
        const std::string error = ReadError<ThreeData>(c.json);
        EXPECT_NE(error.find(c.path), std::string::npos) << c.json << ": " << error;
    }
    // Record and list are not interchangeable either way: a list is not taken for a record, and a
    // single object is not taken for a list of one.
    EXPECT_FALSE(ReadError<UserData>(R"({"data":[]})").empty());
    EXPECT_FALSE(JsonModule::DeserializeList<MaterialModel>(R"({"id":1})"));
}

// Answers can carry tokens, and error texts may end up in logs, so the message must quote nothing
// from the input. An error that repeated the last text read would put SECRETWORD into it.
TEST(JsonRead, TextThatIsNotJsonIsReportedWithoutItsContent) {
    for (const char* json : {"", "{", R"({"data":[{"id":1})", "{'a':1}", R"({"a":1} x)",
                             R"({"access_token":"SECRET-TOKEN)", R"({"a":SECRETWORD})"}) {
        const std::string error = ReadError<JsonData::TokenData>(json);
        EXPECT_NE(error.find("not valid JSON"), std::string::npos) << json << ": " << error;
        EXPECT_EQ(error.find("SECRET"), std::string::npos) << error;
    }
}

TEST(JsonRead, FailedReadLeavesTheRecordUntouched) {
    MaterialModel m;
    m.SampleName = "before";
    m.id = 3;
    // SampleName is valid and comes before the bad id, so a reader that wrote members as it met
    // them would leave "after" in the record. A caller can therefore keep using its old record
    // when a read fails.
    EXPECT_FALSE(JsonModule::Read(R"({"SampleName":"after","id":null})", m));
    EXPECT_EQ(m.SampleName, "before");
    EXPECT_EQ(m.id, 3);
    const auto result = JsonModule::Deserialize<MaterialModel>(R"({"id":"x"})");
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error.empty());
}

TEST(JsonRead, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    // In a skipped member too: 200,000 levels end in a clear refusal, not a crash.
    const std::size_t depth = 200000;
    // The nested value sits in a member the record does not declare, so the depth limit has to
    // hold while skipping as well as while filling records.
    const std::string deep =
        R"({"skip":)" + std::string(depth, '[') + std::string(depth, ']') + R"(,"id":5})";
    EXPECT_NE(ReadError<MaterialModel>(deep).find("nested deeper than 32 levels"),
              std::string::npos);
    // Up to the bound (the record itself is the first level) a skipped value reads.
    const std::size_t inside = json_codec::ReadLimits::kMaxDepth - 1;
    const std::string fits =
        R"({"skip":)" + std::string(inside, '[') + std::string(inside, ']') + R"(,"id":5})";
    EXPECT_EQ(ReadOk<MaterialModel>(fits).id, 5);
    const std::string over = R"({"skip":)" + std::string(inside + 1, '{') + "}";
    EXPECT_FALSE(ReadError<MaterialModel>(over).empty());
}

// A list element that is not an object is left out and noted; the rest of the list reads.
TEST(JsonRead, ListElementsThatAreNotObjectsAreSkippedAndNoted) {
    // Each case pairs the ids that remain with the notes expected. Notes use the position in the
    // answer, not in the result: for 1, null, 3 the note says data[1], while id 3 ends up at index
    // 1 of the list read. An array element is skipped whole, so the id 9 inside one never appears.
    const struct {
        const char* json;
        std::vector<std::int32_t> ids;
        std::vector<std::string> notes;
    } cases[] = {
        {R"({"data":[{"id":1},null,{"id":3}]})",
         {1, 3},
         {"data[1]: null where a record belongs; element skipped"}},
        {R"({"data":[7,"x",true,{"id":4}]})",
         {4},
         {"data[0]: a number where a record belongs; element skipped",
          "data[1]: a string where a record belongs; element skipped",
          "data[2]: a boolean where a record belongs; element skipped"}},
        {R"({"data":[[{"id":9}],{"id":2},[[]]]})",
         {2},
         {"data[0]: an array where a record belongs; element skipped",
          "data[2]: an array where a record belongs; element skipped"}},
        {R"({"data":[null]})", {}, {"data[0]: null where a record belongs; element skipped"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        ThreeData answer;
        std::string error;
        std::vector<std::string> notes;
        // Skipped elements do not fail the read: it returns true and reports them through the
        // separate notes argument.
        ASSERT_TRUE(JsonModule::Read(c.json, answer, &error, &notes)) << error;
        ASSERT_TRUE(answer.data);
        std::vector<std::int32_t> ids;
        for (const auto& m : *answer.data) ids.push_back(m.id);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(notes, c.notes);
    }
    // Nested lists and a list at the top follow the same rule.
    JsonData::MaterialcategoryBookModelData books;
    std::vector<std::string> notes;
    ASSERT_TRUE(
        JsonModule::Read(R"({"data":[{"Product":[null,{"id":5}]}]})", books, nullptr, &notes));
    // The error argument was null here, so a caller may ask for notes alone. The note's path joins
    // both levels, data[0] and then Product[0].
    ASSERT_EQ(books.data->at(0).Product->size(), 1u);
    EXPECT_EQ(notes, std::vector<std::string>{
                         "data[0].Product[0]: null where a record belongs; element skipped"});
    const auto top = JsonModule::DeserializeList<MaterialModel>(R"([null,{"id":6}])");
    ASSERT_TRUE(top) << top.error;
    ASSERT_EQ(top.value->size(), 1u);
    EXPECT_EQ(top.value->at(0).id, 6);
}

// Notes are capped so that a bad answer cannot flood the log. Of 500 skipped elements 10 get their
// own note and one closing line counts the other 490, which makes kMaxNotes + 1 entries.
TEST(JsonRead, ManySkippedElementsAreNotedBriefly) {
    std::string json = R"({"data":[)";
    for (int i = 0; i < 500; ++i) json += "null,";
    json += R"({"id":1}]})";
    ThreeData answer;
    std::vector<std::string> notes;
    ASSERT_TRUE(JsonModule::Read(json, answer, nullptr, &notes));
    EXPECT_EQ(answer.data->size(), 1u);
    ASSERT_EQ(notes.size(), json_codec::ReadLimits::kMaxNotes + 1);
    EXPECT_EQ(notes.back(), "… 490 more elements skipped");
}

// Answers that are small in bytes but huge in records are refused before they cost memory.
TEST(JsonRead, AnswersPastTheRecordBoundsAreRefused) {
    // Builds an answer with n copies of an element and puts commas only between them, so a refusal
    // comes from the count and not from a syntax error.
    const auto list = [](std::size_t n, const std::string& element) {
        std::string json = R"({"data":[)";
        for (std::size_t i = 0; i < n; ++i) {
            if (i) json += ',';
            json += element;
        }
        return json + "]}";
    };
    const std::size_t limit = json_codec::ReadLimits::kMaxListElements;
    JsonData::Stuffs stuffs;
    std::string error;
    // A list of exactly the limit, 100000, still reads. One more is refused at data[100000], which
    // is the 100001st element because indexes start at zero.
    EXPECT_TRUE(JsonModule::Read(list(limit, "{}"), stuffs, &error)) << error;
    EXPECT_EQ(stuffs.data->size(), limit);
    EXPECT_NE(ReadError<JsonData::Stuffs>(list(limit + 1, "{}"))
                  .find("data[100000]: more than 100000 elements in one list"),
              std::string::npos);
    // Skipped elements count as well: ten million nulls are no cheaper than ten million {}.
    EXPECT_NE(ReadError<JsonData::Stuffs>(list(limit + 1, "null")).find("more than 100000"),
              std::string::npos);
    // Records across many small lists.
    const std::string books = list(
        limit / 50 + 1, R"({"Product":[)" + [] {
            // Fifty empty products per book, joined without a leading comma to keep the text valid
            // JSON.
            std::string p;
            for (int i = 0; i < 50; ++i) p += i ? ",{}" : "{}";
            return p;
        }() + "]}");
    // The limit divided by 50, plus 1, is 2001 books, with 100050 products between them. No single
    // list comes near 100000 elements, so it is the total over the whole answer that trips.
    EXPECT_NE(ReadError<JsonData::MaterialcategoryBookModelData>(books).find(
                  "more than 100000 records in one answer"),
              std::string::npos);
}

// ---- Bytes that are not UTF-8.

TEST(JsonUtf8, InvalidBytesInAnAnswerBecomeReplacementCharacters) {
    // Some literals are split because a hex escape takes in any hex digits that follow: "\xFE"
    // directly before "cd" would be read as one longer escape. A sequence cut short gives one
    // replacement character for its two bytes, while in the overlong, surrogate and out-of-range
    // forms each byte gives its own.
    const struct {
        std::string raw;
        std::string read;
    } cases[] = {
        {"ab\xFF\xFE"
         "cd",
         "ab\uFFFD\uFFFDcd"},
        {"\xE5\x90"
         "x",
         "\uFFFDx"},                                           // a sequence cut short
        {"\xC0\xAF", "\uFFFD\uFFFD"},                          // an overlong form
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},                // an encoded surrogate
        {"名\xF4\x90\x80\x80", "名\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"名称 ok", "名称 ok"},
    };
    for (const auto& c : cases) {
        const auto m = ReadOk<MaterialModel>(R"({"SampleName":")" + c.raw + R"("})");
        EXPECT_EQ(m.SampleName, c.read);
    }
    // The same in a member name: the member is simply not one of the record's.
    EXPECT_EQ(ReadOk<MaterialModel>("{\"id\xFF\":1,\"id\":2}").id, 2);
}

TEST(JsonUtf8, InvalidBytesInARecordAreWrittenAsReplacementCharacters) {
    MaterialModel m;
    // \xFF can never occur in UTF-8, and \xC3 opens a two-byte sequence that the end of the string
    // cuts off. Each becomes one replacement character, which keeps the written text readable by a
    // strict parser.
    m.SampleName = "x\xFF\xC3";
    const std::string text = JsonModule::Write(m);
    const auto doc = nlohmann::json::parse(text);  // throws on invalid UTF-8
    EXPECT_EQ(doc["SampleName"], "x\uFFFD\uFFFD");
}

}  // namespace
