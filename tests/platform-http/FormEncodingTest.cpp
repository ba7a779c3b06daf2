// Form bodies and query strings: field order, percent-encoding, absent values, integers.
#include <gtest/gtest.h>

#include "platform/FormEncoding.h"

namespace {

using platform::FormEncoding;

TEST(FormEncoding, PercentEncodingKeepsOnlyUnreservedCharacters) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"a+b&c=d", "a%2Bb%26c%3Dd"},
        {"/?#[]@!$'()*,;%", "%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B%25"},
        {"数字", "%E6%95%B0%E5%AD%97"},
        {"", ""},
    };
    // The encoding works on UTF-8 bytes, so each of the two Chinese characters becomes three
    // escapes.
    for (const auto& c : cases) EXPECT_EQ(FormEncoding::PercentEncode(c.in), c.out) << c.in;
    // The explicit length keeps the zero byte in the string; without it the text would end after
    // the a. The last byte is not valid UTF-8 and is still escaped like any other.
    EXPECT_EQ(FormEncoding::PercentEncode(std::string("a\0b\xFF", 4)), "a%00b%FF");
}

TEST(FormEncoding, FieldsInOrderWithAbsentValuesEmptyAndIntegersInDecimal) {
    FormEncoding form;
    // Add returns the form, which allows the chain, and fields keep the order of the calls.
    form.Add("OneclassId", "")
        .Add("cid", 42)
        .Add("word", std::string("红 色&"))
        .Add("Filterproducts", std::optional<std::string>())
        .Add("minprice", -3)
        .Add("ApplicationId", std::int64_t{28});
    EXPECT_EQ(form.Body(),
              "OneclassId=&cid=42&word=%E7%BA%A2%20%E8%89%B2%26&Filterproducts=&minprice=-3&"
              "ApplicationId=28");
    EXPECT_EQ(form.Query(), form.Body());
    EXPECT_EQ(form.fields().size(), 6u);
    // The absent optional is stored as an empty string, so its name still appears in the body.
    EXPECT_EQ(form.fields()[3].second, "");
}

TEST(FormEncoding, QueryAppendedToAPath) {
    FormEncoding query;
    query.Add("UserID", 0).Add("ColourAtlaTypeID", "null").Add("Filtercolouratla", "a b");
    EXPECT_EQ(query.AppendTo("/api/service/ColorcardCollection-List"),
              "/api/service/ColorcardCollection-List?UserID=0&ColourAtlaTypeID=null&"
              "Filtercolouratla=a%20b");
    // Without fields the path stays as it is, with no question mark added.
    EXPECT_EQ(FormEncoding().AppendTo("/api/service/stuffs"), "/api/service/stuffs");
    EXPECT_EQ(FormEncoding().Body(), "");
}

}  // namespace
