// The session state: initial values, the one-step login write, the contrast-set rule, and
// tables that share their records.
#include <gtest/gtest.h>

#include "InitialSession.h"
#include "service/JsonData.h"
#include "service/JsonModule.h"

namespace {

using MathType = JsonData::MathType;

// JsonData is static state shared by the tests in this program, so the fixture resets it on both
// sides of each test. Without that, a login or a contrast entry from one test would reach the next
// and make results depend on the order of running.
class JsonDataTest : public ::testing::Test {
  protected:
    void SetUp() override { JsonData::ResetForTests(); }
    void TearDown() override { JsonData::ResetForTests(); }

    // Gives each listed field a value unlike its initial one, so a member that ApplyLogin failed
    // to copy would show up in the expectations. A null id becomes no CustomerID at all, which is
    // a different input from the empty string.
    static JsonData::UserNmaeData Customer(const char* id) {
        JsonData::UserNmaeData c;
        c.CustomerID = id ? std::optional<std::string>(id) : std::nullopt;
        c.CustomerName = "Ann";
        c.Email = "ann@example.org";
        c.Viewguideprice = true;
        c.Viewpricerange = true;
        c.PhoneNumber = "123";
        c.Filterproducts = "fp";
        c.Filtercategory = "fc";
        c.Filtercolouratla = "fa";
        c.Filtertrend = "ft";
        c.Sex = 1;
        return c;
    }

    // Keeps stepCount equal to the number of entries, the pairing that EnterSection has to reset
    // together. The count is taken from the table and not incremented, so adding an address
    // already present changes neither.
    static void AddContrastEntry(const std::string& address) {
        auto material = std::make_shared<JsonData::MaterialModel>();
        JsonData::contrastTexture.emplace(address, JsonData::ContrastData{material, nullptr});
        JsonData::stepCount = static_cast<int>(JsonData::contrastTexture.size());
    }
};

TEST_F(JsonDataTest, ResetGivesEveryInitialValue) {
    session_test::ExpectInitialSession();
}

TEST_F(JsonDataTest, LoginWritesEveryCustomerMember) {
    ASSERT_TRUE(JsonData::ApplyLogin(Customer("42"), std::string("ann"), std::string("pw")));
    EXPECT_EQ(JsonData::cid, 42);
    EXPECT_EQ(JsonData::Filterproducts, "fp");
    EXPECT_EQ(JsonData::Filtercategory, "fc");
    EXPECT_EQ(JsonData::Filtercolouratla, "fa");
    EXPECT_EQ(JsonData::Filtertrend, "ft");
    EXPECT_TRUE(JsonData::Viewguideprice);
    EXPECT_TRUE(JsonData::Viewpricerange);
    EXPECT_EQ(JsonData::sex, 1);
    EXPECT_EQ(JsonData::e_mail, "ann@example.org");
    EXPECT_EQ(JsonData::phoneNumber, "123");
    EXPECT_EQ(JsonData::userName, "ann");
    EXPECT_EQ(JsonData::password, "pw");

    // A later login overwrites, none included.
    JsonData::UserNmaeData second;
    // Only the id is set, so the other fields are at their initial values. Filterproducts must go
    // from "fp" to none, which shows that a login replaces the earlier customer and does not merge
    // with it.
    second.CustomerID = "7";
    ASSERT_TRUE(JsonData::ApplyLogin(second, std::string("bob"), std::nullopt));
    EXPECT_EQ(JsonData::cid, 7);
    EXPECT_FALSE(JsonData::Filterproducts);
    EXPECT_FALSE(JsonData::Viewguideprice);
    EXPECT_FALSE(JsonData::password);
}

// The first login sets a known state with id 42. Each refused login then carries different values,
// so a write made before the id was checked would show as "changed", a sex of 0 or the user "eve".
TEST_F(JsonDataTest, LoginWithAnUnusableCustomerIdChangesNothing) {
    ASSERT_TRUE(JsonData::ApplyLogin(Customer("42"), std::string("ann"), std::string("pw")));
    // Decimal digits only: no sign, no blanks, within 32 bits.
    const char* bad[] = {nullptr, "",    "12a",         " 12",        "12 ", "+5",   "+12", "-12",
                         "-0",    "1.0", "99999999999", "2147483648", "abc", "0x1F", "１２"};
    // The list covers a missing id and an empty one, a valid start with a bad end ("12a"), one
    // past the 32-bit maximum (2147483648), and full-width digits, which are digits to a reader
    // but not ASCII.
    for (const char* id : bad) {
        JsonData::UserNmaeData other;
        other.CustomerID = id ? std::optional<std::string>(id) : std::nullopt;
        other.Filterproducts = "changed";
        other.Viewguideprice = false;
        other.Sex = 0;
        EXPECT_FALSE(JsonData::ApplyLogin(other, std::string("eve"), std::string("x")))
            << (id ? id : "none");
        EXPECT_EQ(JsonData::cid, 42);
        EXPECT_EQ(JsonData::Filterproducts, "fp");
        EXPECT_TRUE(JsonData::Viewguideprice);
        EXPECT_EQ(JsonData::sex, 1);
        EXPECT_EQ(JsonData::userName, "ann");
        EXPECT_EQ(JsonData::password, "pw");
    }
}

TEST_F(JsonDataTest, DecimalCustomerIdsAreTaken) {
    const struct {
        const char* text;
        std::int32_t id;
    } good[] = {{"0", 0}, {"7", 7}, {"007", 7}, {"2147483647", 2147483647}};
    // Leading zeros are plain decimal, so "007" gives 7, and 2147483647 is the largest 32-bit
    // value. For "0" the id equals the reset value, so there the returned true is what shows the
    // login was taken.
    for (const auto& c : good) {
        EXPECT_TRUE(JsonData::ApplyLogin(Customer(c.text), std::string("ann"), std::nullopt))
            << c.text;
        EXPECT_EQ(JsonData::cid, c.id) << c.text;
    }
}

// Runs the path from answer text to session state: Deserialize, then ApplyLogin on the nested
// record. The lower-case "customerid" still fills CustomerID. The two ASSERT checks must come
// before the dereferences, since both the result and its data can be empty.
TEST_F(JsonDataTest, LoginFromAParsedAnswer) {
    const auto answer = JsonModule::Deserialize<JsonData::UserData>(
        R"({"data":{"customerid":"15","Filtertrend":"t","Sex":1},"ResponseStatus":200})");
    ASSERT_TRUE(answer) << answer.error;
    ASSERT_TRUE(answer.value->data);
    ASSERT_TRUE(JsonData::ApplyLogin(*answer.value->data, std::string("u"), std::string("p")));
    EXPECT_EQ(JsonData::cid, 15);
    EXPECT_EQ(JsonData::Filtertrend, "t");
}

// Each of the two sections has a flag saying that its next entry clears the set. Entering HuaWen
// clears the set, turns its own flag off and leaves YangPin's on; entering YangPin does the
// reverse.
TEST_F(JsonDataTest, EnteringASectionTwiceClearsTheContrastSetOnlyTheFirstTime) {
    AddContrastEntry("a");
    AddContrastEntry("b");
    EXPECT_TRUE(JsonData::EnterSection(MathType::HuaWen));
    EXPECT_TRUE(JsonData::contrastTexture.empty());
    EXPECT_EQ(JsonData::stepCount, 0);
    EXPECT_FALSE(JsonData::isHuaWen);
    EXPECT_TRUE(JsonData::isYangPing);

    // With HuaWen's flag already off, a second entry returns false and entry "c" stays, so going
    // back into the same section does not lose the user's selection.
    AddContrastEntry("c");
    EXPECT_FALSE(JsonData::EnterSection(MathType::HuaWen));
    EXPECT_EQ(JsonData::contrastTexture.size(), 1u);
    EXPECT_EQ(JsonData::stepCount, 1);

    // The other section's rule fires once, then re-arms the first.
    EXPECT_TRUE(JsonData::EnterSection(MathType::YangPin));
    EXPECT_TRUE(JsonData::contrastTexture.empty());
    EXPECT_FALSE(JsonData::isYangPing);
    EXPECT_TRUE(JsonData::isHuaWen);
    // "d" has to survive three entries: YangPin again, whose flag is now spent, then LingYu and
    // Color, which do not clear the set.
    AddContrastEntry("d");
    EXPECT_FALSE(JsonData::EnterSection(MathType::YangPin));
    EXPECT_FALSE(JsonData::EnterSection(MathType::LingYu));
    EXPECT_FALSE(JsonData::EnterSection(MathType::Color));
    EXPECT_EQ(JsonData::contrastTexture.size(), 1u);

    // YangPin's flag was spent above, so without this call the next entry would return false and
    // keep "d".
    JsonData::ArmContrastReset();
    EXPECT_TRUE(JsonData::isHuaWen && JsonData::isYangPing);
    EXPECT_TRUE(JsonData::EnterSection(MathType::YangPin));
    EXPECT_TRUE(JsonData::contrastTexture.empty());
}

TEST_F(JsonDataTest, TablesShareTheirRecordsAndKeepInsertionOrder) {
    auto material = std::make_shared<JsonData::MaterialModel>();
    JsonData::cacheData["http://host/b.jpg"] = material;
    JsonData::cacheData["http://host/a.jpg"] = nullptr;  // a sample-book cover: no material
    // Both tables hold a shared pointer to the same material, so isCollect set through one is seen
    // through the other. Storing copies of the record would break this.
    JsonData::contrastTexture.emplace("http://host/b.jpg", JsonData::ContrastData{material, {}});
    JsonData::cacheData["http://host/b.jpg"]->isCollect = true;
    EXPECT_TRUE(JsonData::contrastTexture.at("http://host/b.jpg").mt->isCollect);

    JsonData::ImageNames["z"] = "1";
    JsonData::ImageNames["a"] = "2";
    JsonData::ImageNames["m"] = "3";
    // Erasing from the middle must not disturb the others: z, a, m becomes z, m, and the new b
    // goes to the end, giving "zmb" and not sorted order.
    JsonData::ImageNames.erase("a");
    JsonData::ImageNames["b"] = "4";
    std::string order;
    for (const auto& [key, value] : JsonData::ImageNames) order += key;
    EXPECT_EQ(order, "zmb");
    // Unlike assignment through the brackets, emplace on an existing key changes nothing and
    // reports false, so "z" keeps "1".
    EXPECT_FALSE(JsonData::ImageNames.emplace("z", "9").second);
    EXPECT_EQ(JsonData::ImageNames.at("z"), "1");
    EXPECT_THROW(JsonData::ImageNames.at("nope"), std::out_of_range);
}

// Changes members of several kinds directly as well as through a login, because the fixture's own
// SetUp and TearDown rely on this reset to separate the tests.
TEST_F(JsonDataTest, ResetForTestsRestoresInitialValues) {
    ASSERT_TRUE(JsonData::ApplyLogin(Customer("42"), std::string("ann"), std::string("pw")));
    JsonData::IP = "http://elsewhere";
    JsonData::isChinese = false;
    JsonData::mathType = MathType::Color;
    JsonData::isHuaWen = false;
    JsonData::chineseDic["1"] = "x";
    AddContrastEntry("a");
    JsonData::ResetForTests();
    EXPECT_EQ(JsonData::IP, JsonData::kDevelopmentIP);
    EXPECT_EQ(JsonData::cid, 0);
    EXPECT_FALSE(JsonData::password);
    EXPECT_TRUE(JsonData::isChinese);
    EXPECT_EQ(JsonData::mathType, MathType::HuaWen);
    EXPECT_TRUE(JsonData::isHuaWen);
    EXPECT_TRUE(JsonData::chineseDic.empty());
    EXPECT_TRUE(JsonData::contrastTexture.empty());
    EXPECT_EQ(JsonData::stepCount, 0);
}

}  // namespace
