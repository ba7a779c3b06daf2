// The category menu with answers the demo catalogue never gives, from a recording server on
// loopback: a third-level request that fails, entries without usable or with repeated ids,
// tiles whose names are not category keys, colour values that do not read, and result
// pictures with paths too short to show.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "browse/ColorCardTile.h"
#include "browse/HtmlColour.h"

namespace menu_test {
namespace {

using test_support::ScriptedResponse;

// Runs the category menu against scripted answers and checks both what the menu shows and what it
// asks for. SetUp prepares the server, boots the menu and lets its first opening finish. A test
// then queues or sets its answers before it opens a section or taps a tile, since that is what
// sends the requests. Queued answers are used up in order, the second level first and then one for
// each third-level request. After Pump and Settle the tests read the tiles, the menu's counters
// and the static JsonData maps.
constexpr const char* kSamplesGrid = "SamplesPanel/Grid";

// Fixture with the recording server in place of the demo. The demo is started only for the picture
// files it seeds.
class MenuFaultsTest : public MenuTest {
  protected:
    // The order matters: pictures and standing answers are set first, then the base address, then
    // Boot. The menu sends its first requests while booting, and they have to reach this server.
    void SetUp() override {
        MenuTest::SetUp();
        // The demo seeds the shared folder whose category pictures these tests serve.
        demo = catalog_demo::StartTestServer();
        const std::filesystem::path pictures =
            std::filesystem::path(catalog_demo::TestSeedDir()) / "files/Image/category";
        recorder = std::make_unique<test_support::RecordingHttpServer>();
        recorder->SetResponse(
            "/api/service/token",
            ScriptedResponse::Body(
                R"({"access_token":"a1","token_type":"bearer","expires_in":3600,"refresh_token":"r1"})"));
        // The standing answer for categories is an empty list, so an opening without queued
        // answers builds no tiles. Paths that no answer was set for get 404, which is how a
        // missing picture is served.
        recorder->SetResponse("/api/service/stuffs-child", ScriptedResponse::Body(kNone));
        recorder->SetDefaultResponse(ScriptedResponse::Status(404, "Not Found", "{}"));
        // Turns the short names into seed files: "c18" reads C018.png, and "m2" gets an extra zero
        // and reads C002.png. Each is served as "/pic/<name>.png".
        for (const char* name : {"c18", "c19", "m2", "m4"}) {
            std::ifstream in(
                pictures / (std::string("C0") + (name[0] == 'c' ? "" : "0") + (name + 1) + ".png"),
                std::ios::binary);
            std::string bytes{std::istreambuf_iterator<char>(in), {}};
            // A file that could not be opened reads as no bytes, so a missing seed picture stops
            // the test here and not later as a missing tile.
            ASSERT_FALSE(bytes.empty()) << name;
            recorder->SetResponse(
                std::string("/pic/") + name + ".png",
                ScriptedResponse::Body(bytes).Header("Content-Type", "image/png"));
        }
        ASSERT_TRUE(NetWork::SetDefaultBaseAddress(recorder->BaseUrl()));
        Boot();
        // The samples menu opened itself and got an empty second level.
        ASSERT_TRUE(Settle());
    }

    // The stuffs-child requests received so far, as their queries.
    std::vector<std::string> ChildQueries() {
        // Keeps the order of arrival and includes the requests made while booting, which is why
        // tests note the count before they open a section.
        std::vector<std::string> queries;
        for (const auto& r : recorder->Requests())
            if (r.path == "/api/service/stuffs-child") queries.push_back(r.query);
        return queries;
    }

    static constexpr const char* kNone = R"({"data":[]})";
    // 18 has an English name and 19 has none; both have a picture that can be served.
    static constexpr const char* kTwoCategories =
        R"({"data":[{"CategoryId":18,"CategoryName":"木纹","CategoryName_English":"Wood","ImgUrl":"/pic/c18.png"},)"
        R"({"CategoryId":19,"CategoryName":"石材","ImgUrl":"/pic/c19.png"}]})";
};

TEST_F(MenuFaultsTest, AFailedThirdLevelRequestHoldsUpOnlyItsOwnOpening) {
    Phone_Btn* samples = Menu("Samples");
    recorder->QueueResponse(ScriptedResponse::Body(kTwoCategories));
    // The second answer goes to one of the two third-level requests. Which category gets it is not
    // fixed, and the checks do not depend on it.
    recorder->QueueResponse(ScriptedResponse::Status(503, "Service Unavailable", "{}"));
    recorder->QueueResponse(ScriptedResponse::Body(kNone));
    Open("Samples");
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(services->Find("ErrorPanel")->activeSelf());
    // `length` counts the third-level answers still due. Two were asked for and one came, so 1
    // remains, and the tiles wait until it is 0.
    EXPECT_EQ(samples->length, 1) << "one third-level answer never came";
    EXPECT_TRUE(Tiles(kSamplesGrid).empty());

    // The next opening counts its own requests and builds its tiles.
    recorder->QueueResponse(ScriptedResponse::Body(kTwoCategories));
    // One empty answer for each of the two categories, so that this time the count can run down.
    recorder->QueueResponse(ScriptedResponse::Body(kNone));
    recorder->QueueResponse(ScriptedResponse::Body(kNone));
    Open("Samples");
    ASSERT_TRUE(Pump([&] { return Names(kSamplesGrid).size() == 2; }));
    ASSERT_TRUE(Settle());
    // Two tiles and no more: the remainder from the failed opening neither blocks this one nor
    // adds tiles to it.
    EXPECT_EQ(Names(kSamplesGrid), (std::vector<std::string>{"12_17_18", "12_17_19"}));
    EXPECT_EQ(samples->length, 0);
    EXPECT_EQ(Label(Tile(kSamplesGrid, "12_17_18")), "木纹");
}

TEST_F(MenuFaultsTest, EntriesWithoutUsableIdsOrWithRepeatedIdsAreLeftOut) {
    Phone_Btn* samples = Menu("Samples");
    const std::size_t before = ChildQueries().size();
    // Of these five entries only 18 and 19 are usable: one id is negative, one is missing and one
    // repeats 18 with another name and picture.
    recorder->QueueResponse(ScriptedResponse::Body(
        R"({"data":[{"CategoryId":-3,"CategoryName":"负","ImgUrl":"/pic/c18.png"},)"
        R"({"CategoryName":"无号","ImgUrl":"/pic/c18.png"},)"
        R"({"CategoryId":18,"CategoryName":"木纹","ImgUrl":"/pic/c18.png"},)"
        R"({"CategoryId":18,"CategoryName":"重复","ImgUrl":"/pic/c19.png"},)"
        R"({"CategoryId":19,"CategoryName":"石材","ImgUrl":"/pic/c19.png"}]})"));
    // Both third-level requests get this same answer. It mixes one good child, one negative id and
    // an id that the second level already uses.
    const char* third = R"({"data":[{"CategoryId":60,"ParentId":"18","CategoryName":"橡木"},)"
                        R"({"CategoryId":-1,"ParentId":"18","CategoryName":"坏"},)"
                        R"({"CategoryId":19,"ParentId":"18","CategoryName":"石材"}]})";
    recorder->QueueResponse(ScriptedResponse::Body(third));
    recorder->QueueResponse(ScriptedResponse::Body(third));
    Open("Samples");
    ASSERT_TRUE(Pump([&] { return Names(kSamplesGrid).size() == 2; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Names(kSamplesGrid), (std::vector<std::string>{"12_17_18", "12_17_19"}));
    // `tempNum` takes in all five entries, the unusable ones too, while the requests go out only
    // for the two distinct usable ids.
    EXPECT_EQ(samples->tempNum, 5);
    EXPECT_EQ(samples->length, 0);
    // The two second-level keys and 12_17_18_60 make three. Child 60 comes in both answers and
    // counts once.
    EXPECT_EQ(samples->DirBtnNames.size(), 3u);
    EXPECT_EQ(samples->DirBtnNames.at("12_17_18"), "木纹");
    EXPECT_EQ(samples->DirBtnNames.at("12_17_18_60"), "橡木");
    // The first name for an id stays; the repeated entry's name does not replace it.
    EXPECT_EQ(JsonData::chineseDic.at("18"), "木纹");
    EXPECT_FALSE(JsonData::chineseDic.contains("-3"));
    // Shows that an entry without an id is dropped and not filed under 0.
    EXPECT_FALSE(JsonData::chineseDic.contains("0"));
    EXPECT_FALSE(JsonData::chineseDic.contains("-1"));
    // One request for the second level and one per distinct usable id.
    const auto queries = ChildQueries();
    ASSERT_EQ(queries.size(), before + 3);
    // The third-level requests run at once, so they may arrive in either order.
    std::set<std::string> asked;
    // Starts one past `before` to skip the second-level request, and cuts each query at the first
    // "&", so that only its leading "id=" part is compared.
    for (std::size_t i = before + 1; i < queries.size(); ++i)
        asked.insert(queries[i].substr(0, queries[i].find('&')));
    EXPECT_EQ(asked, (std::set<std::string>{"id=18", "id=19"}));
}

TEST_F(MenuFaultsTest, SharedAndMissingPicturesOfTheSecondLevel) {
    Phone_Btn* samples = Menu("Samples");
    const std::size_t before = ChildQueries().size();
    // 19 shares 18's picture; 20 has none.
    recorder->QueueResponse(ScriptedResponse::Body(
        R"({"data":[{"CategoryId":18,"CategoryName":"木纹","ImgUrl":"/pic/c18.png"},)"
        R"({"CategoryId":19,"CategoryName":"石材","ImgUrl":"/pic/c18.png"},)"
        R"({"CategoryId":20,"CategoryName":"皮革","CategoryName_English":"Leather"}]})"));
    // Three distinct ids mean three third-level requests, even though only two entries have a
    // picture.
    for (int i = 0; i < 3; ++i) recorder->QueueResponse(ScriptedResponse::Body(kNone));
    Open("Samples");
    ASSERT_TRUE(Pump([&] { return Names(kSamplesGrid).size() == 2; }));
    ASSERT_TRUE(Settle());
    // The address maps back to the first entry's key only: both tiles take its name.
    EXPECT_EQ(Names(kSamplesGrid), (std::vector<std::string>{"12_17_18", "12_17_18"}));
    // ImgUrls is used in both directions, from address to key and from key to address. For a
    // shared picture the first holds one key only, while each key still finds its address.
    EXPECT_EQ(JsonData::ImgUrls.at(JsonData::IP + "/pic/c18.png"), "12_17_18");
    EXPECT_EQ(JsonData::ImgUrls.at("12_17_19"), JsonData::IP + "/pic/c18.png");
    // The entry without a picture has no tile, but its names and children were asked for.
    EXPECT_TRUE(samples->DirBtnNames.contains("12_17_20"));
    // Names are stored whether or not the entry gets a tile.
    EXPECT_EQ(JsonData::englishDic.at("20"), "Leather");
    // One request for the second level and three for the ids 18, 19 and 20.
    EXPECT_EQ(ChildQueries().size(), before + 4);
    EXPECT_EQ(samples->length, 0);
}

TEST_F(MenuFaultsTest, TilesWhoseNamesAreNotCategoryKeysAskForNothing) {
    // A category key here has three or four parts, all positive numbers, like 12_17_18 or
    // 12_17_18_60. These names break that by other text, too few or too many parts, a sign or an
    // empty part.
    for (const char* name : {"Tile(Clone)", "12_x_3", "12_17", "12_-17_3", "12__3", "1_2_3_4_5"}) {
        SCOPED_TRACE(name);
        const std::size_t before = recorder->RequestCount();
        Tap(HandTile(kSamplesGrid, name));
        // A few frames give the tap time to send something, so that an unchanged request count
        // means something.
        harness->RunFrames(3);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(recorder->RequestCount(), before);
        EXPECT_TRUE(Logged(std::string("category tile \"") + name +
                           "\" does not name a category: the tap is ignored"));
    }
    // Checked after all the names: none of the ignored taps may have opened the title either.
    EXPECT_FALSE(At("Title")->activeSelf());
}

TEST_F(MenuFaultsTest, ColourValuesThatDoNotReadGiveANeutralSwatch) {
    // Set on the path and not queued, so the answer holds however often the cards are asked for.
    recorder->SetResponse(
        "/api/service/Colorcard-List",
        ScriptedResponse::Body(
            R"({"data":[{"ColourAtlaId":"7","ColourAtlaName":"怪色","ColourAtlaNumber":"N1","ColourValue":"not-a-colour"},)"
            R"({"ColourAtlaId":"8","ColourAtlaName":"绿","ColourAtlaName_English":"Green","ColourValue":"#00FF00","isCollect":true},)"
            R"({"ColourAtlaId":"x9","ColourAtlaName":"蓝","ColourValue":"#00F"},)"
            R"({"ColourAtlaId":"10","ColourAtlaName":"空","ColourValue":""}]})"));
    Open("Colours");
    ASSERT_TRUE(Pump([&] { return Tiles("ColoursPanel/ColorCard/Grid").size() == 4; }));
    ASSERT_TRUE(Settle());
    const auto tiles = Tiles("ColoursPanel/ColorCard/Grid");
    struct Expect {
        host::Color colour;
        std::int32_t id;
        bool collected;
        const char* label;
    };
    // Written in answer order, as the tiles are compared by position. The short "#00F" reads as
    // full blue, the unreadable and the empty value give the neutral swatch, and the id "x9"
    // becomes 0.
    const Expect expected[] = {{browse::kNeutralSwatch, 7, false, "怪色"},
                               {host::Color{0, 1, 0, 1}, 8, true, "绿"},
                               {host::Color{0, 0, 1, 1}, 0, false, "蓝"},
                               {browse::kNeutralSwatch, 10, false, "空"}};
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i]->Find("1")->GetComponent<host::Image>()->color, expected[i].colour);
        auto* card = tiles[i]->GetComponent<ColorCardTile>();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->ColourAtlaId, expected[i].id);
        EXPECT_EQ(card->isCollection, expected[i].collected);
        EXPECT_EQ(Label(tiles[i]), expected[i].label);
    }
    EXPECT_EQ(Label(tiles[0], "Num"), "N1");
    // A card without an English name is filed under its Chinese name with "No Data" added; one
    // that has an English name is filed with that.
    EXPECT_EQ(JsonData::ImageNames.at("怪色"), "怪色No Data");
    EXPECT_EQ(JsonData::ImageNames.at("绿"), "Green");
}

TEST_F(MenuFaultsTest, ResultPicturesWithPathsShorterThanSixCharactersAreLeftOut) {
    // "/a.jp" has five characters, one fewer than needed, and entry 3 has no picture at all. Only
    // 2 and 4 are left to show.
    recorder->SetResponse(
        "/api/service/stuffs-materials",
        ScriptedResponse::Body(
            R"({"data":[{"id":1,"ImgUrl":"/a.jp","SampleName":"短"},)"
            R"({"id":2,"ImgUrl":"/pic/m2.png","SampleName":"二"},)"
            R"({"id":3,"SampleName":"无"},)"
            R"({"id":4,"ImgUrl":"/pic/m4.png","SampleName":"四","SampleName_English":"Four"}]})"));
    Open("Samples");
    ASSERT_TRUE(Settle());
    // The second level is empty, so no real category tile exists; one is made by hand with a valid
    // key to ask for the materials.
    Tap(HandTile(kSamplesGrid, "12_17_22"));
    ASSERT_TRUE(Pump([&] { return Tiles("SamplesPanel/Imgs/Grid").size() == 2; }));
    ASSERT_TRUE(Settle());
    const std::string m2 = JsonData::IP + "/pic/m2.png", m4 = JsonData::IP + "/pic/m4.png";
    // The tiles are named by the full address, with the server part in front, and so are the cache
    // keys.
    EXPECT_EQ(Names("SamplesPanel/Imgs/Grid"), (std::vector<std::string>{m2, m4}));
    EXPECT_EQ(Label(Tile("SamplesPanel/Imgs/Grid", m2)), "二");
    EXPECT_EQ(JsonData::cacheData.at(m2)->id, 2);
    EXPECT_EQ(JsonData::cacheData.at(m4)->id, 4);
    EXPECT_FALSE(JsonData::cacheData.contains(JsonData::IP + "/a.jp"));
    // The size shows that entry 3 was not stored under some other key, such as one made from an
    // empty path.
    EXPECT_EQ(JsonData::cacheData.size(), 2u);
    EXPECT_EQ(JsonData::ImageNames.at("四"), "Four");
}

// A card without a colour value shows its picture; when the picture is missing (404) the card
// still gets its tile, with its number, name and card, in the neutral fill.
TEST_F(MenuFaultsTest, AColourCardWhosePictureFailsStillGetsItsTile) {
    // Three ways to fill a card: a colour value, a picture that is served and a picture that gives
    // 404.
    recorder->SetResponse(
        "/api/service/Colorcard-List",
        ScriptedResponse::Body(
            R"({"data":[{"ColourAtlaId":"1","ColourAtlaName":"红","ColourAtlaNumber":"R1","ColourValue":"#FF0000"},)"
            R"({"ColourAtlaId":"2","ColourAtlaName":"图","ColourAtlaNumber":"P2","ColourImg":"/pic/m2.png"},)"
            R"({"ColourAtlaId":"3","ColourAtlaName":"缺","ColourAtlaNumber":"G3","ColourImg":"/pic/gone.png"}]})"));
    Open("Colours");
    ASSERT_TRUE(Pump([&] { return Tiles("ColoursPanel/ColorCard/Grid").size() == 3; }))
        << Tiles("ColoursPanel/ColorCard/Grid").size();
    ASSERT_TRUE(Settle());
    harness->RunFrames(2);
    // Card tiles that show a picture are named by the path as it stands in the answer, without the
    // server part that result tiles carry.
    host::ViewObject* missing = Tile("ColoursPanel/ColorCard/Grid", "/pic/gone.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(Label(missing, "Num"), "G3");
    EXPECT_EQ(Label(missing), "缺");
    EXPECT_EQ(missing->GetComponent<ColorCardTile>()->ColourAtlaId, 3);
    // The failed picture leaves the image without one, while number, name and id are filled as for
    // the other cards.
    EXPECT_EQ(missing->Find("1")->GetComponent<host::Image>()->picture, nullptr);
    EXPECT_NE(Tile("ColoursPanel/ColorCard/Grid", "/pic/m2.png")
                  ->Find("1")
                  ->GetComponent<host::Image>()
                  ->picture,
              nullptr);
    // The failed card is counted as well, and checking the tiles again after the extra frames
    // would show one added twice.
    EXPECT_EQ(Menu("Colours")->count, 3);
    EXPECT_EQ(Tiles("ColoursPanel/ColorCard/Grid").size(), 3u) << "one tile a card";
}

// Two materials share one picture and one picture is missing (404): every material keeps its
// own tile at its own place in the answer.
TEST_F(MenuFaultsTest, ResultTilesKeepTheirPlacesWhenPicturesRepeatOrFail) {
    // Entries 1 and 4 share a picture and entry 2 has a missing one, so the pictures cannot be
    // relied on to finish once per tile or in answer order.
    recorder->SetResponse(
        "/api/service/stuffs-materials",
        ScriptedResponse::Body(R"({"data":[{"id":1,"ImgUrl":"/pic/m2.png","SampleName":"一"},)"
                               R"({"id":2,"ImgUrl":"/pic/gone.png","SampleName":"二"},)"
                               R"({"id":3,"ImgUrl":"/pic/m4.png","SampleName":"三"},)"
                               R"({"id":4,"ImgUrl":"/pic/m2.png","SampleName":"四"}]})"));
    Open("Samples");
    ASSERT_TRUE(Settle());
    Tap(HandTile(kSamplesGrid, "12_17_22"));
    ASSERT_TRUE(Pump([&] { return Tiles("SamplesPanel/Imgs/Grid").size() == 4; }))
        << Tiles("SamplesPanel/Imgs/Grid").size();
    ASSERT_TRUE(Settle());
    harness->RunFrames(2);
    const std::string m2 = JsonData::IP + "/pic/m2.png", m4 = JsonData::IP + "/pic/m4.png",
                      gone = JsonData::IP + "/pic/gone.png";
    // The order is that of the answer: the failed picture keeps the second place under its
    // address, and the shared address stands at both the first and the last.
    EXPECT_EQ(Names("SamplesPanel/Imgs/Grid"), (std::vector<std::string>{m2, gone, m4, m2}));
    EXPECT_EQ(Label(Tiles("SamplesPanel/Imgs/Grid")[1]), "二");
    EXPECT_EQ(Menu("Samples")->count, 4);
    // The grid's height has to cover all four tiles, the failed one included: 2 × 655 = 1310.
    EXPECT_EQ(At("SamplesPanel/Imgs/Grid")->sizeDelta().y, 2 * 655.0f);
}

}  // namespace
}  // namespace menu_test
