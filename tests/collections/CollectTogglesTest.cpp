// The collect toggles with the real service client: round trips against catalog-demo (the
// service's collection list agrees after every toggle), and failures from a recording server
// (the mark goes back to the service's state and the error panel says why).
#include "collections/CollectToggles.h"

#include <memory>
#include <string>
#include <vector>

#include "ToggleFixture.h"

namespace net_test {
namespace {

using collections::CollectToggles;
using Outcome = CollectToggles::Outcome;

// Walks two materials through store, repeated store and unstore. Each step checks the local mark
// at once, then waits with `Settle` and reads the list back from the service, so both sides are
// compared.
TEST_F(DemoToggleTest, TheServiceAgreesAfterEveryToggle) {
    const std::int32_t a = Material(first)->id;
    const std::int32_t b = Material(second)->id;
    JudgeCounter judged;

    // Store: the mark changes before the answer, and every mark is told.
    ASSERT_EQ(CollectToggles::ToggleMaterial(first), Outcome::Sent);
    EXPECT_TRUE(CollectToggles::MaterialCollected(first));
    // Counted before `Settle`, so this one notification comes from the toggle itself and not from
    // the answer.
    EXPECT_EQ(judged.count, 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Collected(), std::vector<std::int32_t>{a});

    ASSERT_EQ(CollectToggles::ToggleMaterial(second), Outcome::Sent);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Collected(), (std::vector<std::int32_t>{a, b}));

    // Store again: a list fetched before showed it uncollected; the service keeps one entry.
    Material(first)->isCollect = false;
    // The direction follows the local mark: with `isCollect` forced to false this sends a second
    // store, not an unstore, though the service already holds the material.
    ASSERT_EQ(CollectToggles::ToggleMaterial(first), Outcome::Sent);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(CollectToggles::MaterialCollected(first));
    EXPECT_EQ(Collected(), (std::vector<std::int32_t>{a, b}));

    // Unstore.
    ASSERT_EQ(CollectToggles::ToggleMaterial(first), Outcome::Sent);
    EXPECT_FALSE(CollectToggles::MaterialCollected(first));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Collected(), std::vector<std::int32_t>{b});
    EXPECT_FALSE(CollectToggles::MaterialCollected(first));
    EXPECT_TRUE(CollectToggles::MaterialCollected(second));
    EXPECT_EQ(judged.count, 4);  // once per toggle: none was put back
    EXPECT_EQ(CollectToggles::InFlight(), 0);
    EXPECT_FALSE(Shown("ErrorPanel")) << ErrorText();
}

TEST_F(DemoToggleTest, ARefusalOfTheServicePutsTheMarkBack) {
    // Another customer's collection: the service answers 403 and stores nothing.
    const std::int32_t own = JsonData::cid;
    // The session still belongs to the demo customer, so a request carrying any other customer id
    // is refused.
    JsonData::cid = own + 1;
    JudgeCounter judged;
    ASSERT_EQ(CollectToggles::ToggleMaterial(first), Outcome::Sent);
    EXPECT_TRUE(CollectToggles::MaterialCollected(first));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(CollectToggles::MaterialCollected(first));
    // One notification for the early change and one for putting it back.
    EXPECT_EQ(judged.count, 2);
    EXPECT_TRUE(Shown("ErrorPanel"));
    // `rfind` with position 0 matches only at the start of the text, so this is a prefix check.
    EXPECT_EQ(ErrorText().rfind("未能加入收藏：", 0), 0u) << ErrorText();
    EXPECT_NE(ErrorText().find("403"), std::string::npos) << ErrorText();
    // Restored before `Collected()`, which asks for the list of whatever customer `JsonData::cid`
    // names.
    JsonData::cid = own;
    EXPECT_TRUE(Collected().empty());
}

TEST_F(DemoToggleTest, ColourCardsRoundTrip) {
    NetWork::Answer<JsonData::ColorList> cards;
    Run(net->PostColorCard([&](auto a) { cards = a; }, 0, 0, 0));
    ASSERT_TRUE(cards && cards->data && !cards->data->empty()) << ErrorText();
    // The toggle changes the card object it is given, so the test keeps its own shared copy and
    // reads the mark from it.
    auto card = std::make_shared<JsonData::ColorData>(cards->data->front());
    ASSERT_TRUE(card->ColourAtlaName);
    // Fetches the service's colour card collection afresh on each call. A card without an id is
    // listed as an empty string, so it still shows up as an extra entry.
    auto listed = [&] {
        NetWork::Answer<JsonData::ColorList> list;
        Run(net->ShowColorCard([&](auto a) { list = a; }, JsonData::cid));
        std::vector<std::string> ids;
        if (list && list->data)
            for (const auto& c : *list->data) ids.push_back(c.ColourAtlaId.value_or(""));
        return ids;
    };
    // The starting mark comes from the service's answer, so the test works in either direction: an
    // uncollected card is stored and then unstored, a collected one the other way round.
    const bool before = card->isCollect;
    ASSERT_EQ(CollectToggles::ToggleColourCard(card), Outcome::Sent);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(card->isCollect, !before);
    // The mark is also kept in a map by card name, and it must agree with the card's own field.
    EXPECT_EQ(JsonData::ColorIsCollects[*card->ColourAtlaName], !before);
    EXPECT_EQ(listed(),
              before ? std::vector<std::string>{} : std::vector<std::string>{*card->ColourAtlaId});
    ASSERT_EQ(CollectToggles::ToggleColourCard(card), Outcome::Sent);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(card->isCollect, before);
    EXPECT_EQ(listed().empty(), !before);
    EXPECT_FALSE(Shown("ErrorPanel")) << ErrorText();
}

// Against the recording server: answers the demo never gives.
class FailingToggleTest : public NetWorkTest {
  protected:
    // `CollectToggles` is used through static functions, so its state is reset before and after
    // each test to keep one test's toggles out of the next. The single material is cached under
    // `JsonData::IP` followed by "/files/m300.jpg".
    void SetUp() override {
        NetWorkTest::SetUp();
        CollectToggles::ResetForTests();
        Boot();
        JsonData::cid = 7;
        JsonData::MaterialModel m;
        m.id = 300;
        m.ImgUrl = "/files/m300.jpg";
        key = CacheMaterial(m);
    }
    void TearDown() override {
        NetWorkTest::TearDown();
        CollectToggles::ResetForTests();
    }
    std::string key;
};

// Runs store and unstore against several kinds of failure. In each case the mark must flip at
// once, return to its earlier value after the answer, and leave a reason in the error panel.
TEST_F(FailingToggleTest, AFailedToggleRestoresTheServiceState) {
    struct Case {
        const char* name;
        bool collectedBefore;
        ScriptedResponse answer;
        // The expected start of the panel text. For a dropped connection only the fixed part is
        // given, as the rest depends on the transport's own wording.
        std::string why;
    };
    const std::vector<Case> cases = {
        {"store, 500", false, ScriptedResponse::Status(500, "Internal Server Error"),
         "未能加入收藏：HTTP/1.1 500 Internal Server Error"},
        {"unstore, 500", true, ScriptedResponse::Status(500, "Internal Server Error"),
         "未能取消收藏：HTTP/1.1 500 Internal Server Error"},
        {"store, refused status", false,
         ScriptedResponse::Body(R"({"ResponseStatus":403,"ResponseMessage":"禁止"})"),
         "未能加入收藏：禁止"},
        {"unstore, connection dropped", true, ScriptedResponse::Failing(Mode::DropImmediately),
         "未能取消收藏："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the panel left by the previous case, so that the check below sees only this
        // case's error.
        net->CloseWinError(nullptr);
        server->SetDefaultResponse(c.answer);
        auto material = JsonData::cacheData.find(key)->second;
        // Sets the direction of the toggle: false leads to a store, true to an unstore.
        material->isCollect = c.collectedBefore;
        JudgeCounter judged;
        ASSERT_EQ(CollectToggles::ToggleMaterial(key), Outcome::Sent);
        EXPECT_EQ(material->isCollect, !c.collectedBefore);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(material->isCollect, c.collectedBefore);
        EXPECT_EQ(judged.count, 2);
        EXPECT_TRUE(Shown("ErrorPanel"));
        EXPECT_EQ(ErrorText().rfind(c.why, 0), 0u) << ErrorText();
    }
}

// Sends a store and an unstore before either is answered. The final mark must match what the
// service holds after both, not merely undo the last click.
TEST_F(FailingToggleTest, OnlyTheLastAnswerDecidesWhileTogglesOverlap) {
    struct Case {
        const char* name;
        ScriptedResponse store, unstore;
        bool after;  // the service's state once both answered
    };
    // The material starts uncollected. If the store is taken and the unstore fails, the service
    // still holds it, so the mark ends true; in the other two cases nothing is left stored and it
    // ends false.
    const std::vector<Case> cases = {
        {"store fails, unstore taken", ScriptedResponse::Status(500, "Internal Server Error"),
         ScriptedResponse::Body(R"({"ResponseStatus":200})"), false},
        {"store taken, unstore fails", ScriptedResponse::Body(R"({"ResponseStatus":200})"),
         ScriptedResponse::Status(500, "Internal Server Error"), true},
        {"both fail", ScriptedResponse::Status(500, "Internal Server Error"),
         ScriptedResponse::Status(500, "Internal Server Error"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Store and unstore have separate paths, so each request gets its own scripted answer even
        // while both are open.
        server->SetResponse("/api/service/materials-store", c.store);
        server->SetResponse("/api/service/materials-unstore", c.unstore);
        auto material = JsonData::cacheData.find(key)->second;
        material->isCollect = false;
        ASSERT_EQ(CollectToggles::ToggleMaterial(key), Outcome::Sent);
        ASSERT_EQ(CollectToggles::ToggleMaterial(key), Outcome::Sent);
        // Two flips cancel out, so the mark reads false here, even in the case that ends with
        // true.
        EXPECT_FALSE(material->isCollect);
        EXPECT_EQ(CollectToggles::InFlight(), 2);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(material->isCollect, c.after);
        EXPECT_EQ(CollectToggles::InFlight(), 0);
    }
}

TEST_F(FailingToggleTest, ToggleThatCannotStartSaysWhyAndSendsNothing) {
    // The key exists but its entry is null, so finding the key is not enough for a toggle to
    // start.
    JsonData::cacheData.emplace(JsonData::IP + "/files/book.jpg", nullptr);  // a book cover
    auto noId = std::make_shared<JsonData::ColorData>();
    // Card ids arrive as text. "12a" begins with digits but is not a number as a whole, and must
    // not be taken as 12.
    noId->ColourAtlaId = "12a";
    auto negative = std::make_shared<JsonData::ColorData>();
    negative->ColourAtlaId = "-4";
    auto huge = std::make_shared<JsonData::ColorData>();
    // All digits, but larger than 2147483647, the highest 32-bit signed value.
    huge->ColourAtlaId = "99999999999";
    struct Case {
        const char* name;
        // Held as a function so that the toggle runs inside the loop, after the panel is cleared
        // and the counter is in place, and not while the table is built.
        std::function<Outcome()> toggle;
        Outcome outcome;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"unknown key", [] { return CollectToggles::ToggleMaterial("nowhere"); },
         Outcome::NoMaterial, "这一项不能收藏"},
        {"book cover",
         [] { return CollectToggles::ToggleMaterial(JsonData::IP + "/files/book.jpg"); },
         Outcome::NoMaterial, "这一项不能收藏"},
        {"card id not a number", [&] { return CollectToggles::ToggleColourCard(noId); },
         Outcome::BadId, "这张色卡的编号无效，不能收藏"},
        {"card id negative", [&] { return CollectToggles::ToggleColourCard(negative); },
         Outcome::BadId, "这张色卡的编号无效，不能收藏"},
        {"card id too large", [&] { return CollectToggles::ToggleColourCard(huge); },
         Outcome::BadId, "这张色卡的编号无效，不能收藏"},
    };
    // Taken as a baseline because setting up the scene may already have sent requests.
    const size_t requestsBefore = server->Requests().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net->CloseWinError(nullptr);
        JudgeCounter judged;
        EXPECT_EQ(c.toggle(), c.outcome);
        // No mark changed, so no view is told to redraw.
        EXPECT_EQ(judged.count, 0);
        EXPECT_TRUE(Shown("ErrorPanel"));
        EXPECT_EQ(ErrorText(), c.text);
    }
    EXPECT_FALSE(noId->isCollect || negative->isCollect || huge->isCollect);
    // Waits first, so that a request sent by mistake would have arrived before the count is
    // compared.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server->Requests().size(), requestsBefore);
}

}  // namespace
}  // namespace net_test
