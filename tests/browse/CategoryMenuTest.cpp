// The phone category menu against catalog-demo: opening a section, descending, the leaf
// dispatch by root and first-level id, the name dictionaries, and section switches.
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "browse/ColorCardTile.h"
#include "browse/HtmlColour.h"
#include "browse/LeafActions.h"
#include "browse/NotificationHubs.h"
#include "browse/PhoneGrid.h"
#include "browse/TileKey.h"
#include "browse/TitleBackTarget.h"
#include "host/Layout.h"

namespace menu_test {
namespace {

// A section keeps its category tiles and its leaf results in separate grids; filling the second
// empties the first, as TappingATileWithChildrenReplacesTheTiles checks.
constexpr const char* kSamplesGrid = "SamplesPanel/Grid";
constexpr const char* kSamplesResults = "SamplesPanel/Imgs/Grid";

class CategoryMenuTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        BootDemo();
    }
    // Waits until the samples menu, which opens itself, has placed every tile.
    void WaitForSamples() {
        const auto second = Children(17);
        // Without children the expected list would be empty and the wait below would hold at once,
        // proving nothing. An ASSERT here ends this helper, not the test that called it.
        ASSERT_FALSE(second.empty());
        expected = KeysWithPictures("12", 17, second);
        // Only the number of tiles is awaited; their names and order are left to the tests, where
        // a difference prints both lists.
        ASSERT_TRUE(Pump([&] { return Names(kSamplesGrid).size() == expected.size(); }))
            << Names(kSamplesGrid).size() << " tiles of " << expected.size();
        ASSERT_TRUE(Settle());
    }
    // Tile names in answer order, such as 12_17_18. Empty until WaitForSamples has run; used again
    // later to check that a reopened section matches its first filling.
    std::vector<std::string> expected;
};

TEST_F(CategoryMenuTest, OpeningTheSamplesSectionFetchesTwoLevelsAndPlacesTilesInAnswerOrder) {
    WaitForSamples();
    Phone_Btn* samples = Menu("Samples");
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(Names(kSamplesGrid), expected);
    EXPECT_EQ(samples->length, 0);
    // tempNum is held against the full list of children of 17, whereas expected has passed through
    // KeysWithPictures, so the two numbers may differ.
    EXPECT_EQ(samples->tempNum, static_cast<int>(Children(17).size()));
    // isClick is false while the section is open; OpeningASectionClosesTheOthers finds it true
    // after another section takes over.
    EXPECT_FALSE(samples->isClick);
    EXPECT_TRUE(At("Bar/Samples/ShortLine")->activeSelf());
    ASSERT_EQ(NoteManager::Get()->tasks.size(), 1u);
    EXPECT_EQ(NoteManager::Get()->tasks[0].Get(), samples);

    // Third-level entries are named, not shown: wood (18) has oak, walnut and maple.
    EXPECT_EQ(samples->DirBtnNames.at("12_17_18_60"), "橡木");
    // These keys grow by one id per level, so oak is 12_17_18_60. Tile names differ: the oak tile
    // placed after a tap on wood is 12_17_60, a form that does not belong in this dictionary.
    EXPECT_TRUE(samples->DirBtnNames.contains("12_17_18"));
    EXPECT_FALSE(samples->DirBtnNames.contains("12_17_60"));

    // Every tile shows its picture and its Chinese name, and knows its address both ways.
    for (host::ViewObject* tile : Tiles(kSamplesGrid)) {
        // The last part of 12_17_18 is 18, the id under which chineseDic keeps 木纹.
        const std::string id(browse::LastKeyPart(tile->name()));
        EXPECT_EQ(Label(tile), JsonData::chineseDic.at(id)) << tile->name();
        const auto* picture = tile->Find("Mask/Img")->GetComponent<host::Image>();
        EXPECT_NE(picture->picture, nullptr) << tile->name();
        // One map serves both directions: the tile name leads to the picture's address, and that
        // address leads back to the name.
        const std::string& address = JsonData::ImgUrls.at(tile->name());
        EXPECT_EQ(JsonData::ImgUrls.at(address), tile->name());
    }
    // The grid rule: rows for the tiles times 715.
    EXPECT_EQ(At(kSamplesGrid)->sizeDelta().y,
              browse::GridRows(static_cast<int>(expected.size())) * 715.0f);
    EXPECT_EQ(samples->h, browse::GridRows(static_cast<int>(expected.size())));
    // 1440 x 2560 is 16:9: spacing 140.
    EXPECT_EQ(At(kSamplesGrid)->GetComponent<host::GridLayoutGroup>()->spacing.x, 140);
}

TEST_F(CategoryMenuTest, NameDictionariesCoverBothLevelsWithoutReplacing) {
    WaitForSamples();
    EXPECT_EQ(JsonData::chineseDic.at("18"), "木纹");
    EXPECT_EQ(JsonData::englishDic.at("18"), "Wood");
    EXPECT_EQ(JsonData::chineseDic.at("60"), "橡木");
    EXPECT_EQ(JsonData::englishDic.at("60"), "Oak");
    // The two dropdown maps are the reverse of each other: chineseDropdownItem goes from the
    // English name to the Chinese, englishDropdownItem from the Chinese to the English.
    EXPECT_EQ(JsonData::chineseDropdownItem.at("Walnut"), "胡桃木");
    EXPECT_EQ(JsonData::englishDropdownItem.at("胡桃木"), "Walnut");
    // 浮雕 (27) and 镜面 (71) have no English name.
    EXPECT_EQ(JsonData::englishDic.at("27"), "");
    EXPECT_EQ(JsonData::englishDic.at("71"), "");
    // An entry without an English name stays out of this map; otherwise 27 and 71 would compete
    // for a single key.
    EXPECT_FALSE(JsonData::chineseDropdownItem.contains(""));

    // A reopening keeps the first names.
    JsonData::chineseDic.at("18") = "changed";
    Open("Samples");
    ASSERT_TRUE(Settle());
    // The marker written before the opening makes an overwrite visible: a refill that replaced
    // entries would bring 木纹 back.
    EXPECT_EQ(JsonData::chineseDic.at("18"), "changed");
}

TEST_F(CategoryMenuTest, TappingATileWithChildrenReplacesTheTiles) {
    WaitForSamples();
    host::ViewObject* wood = Tile(kSamplesGrid, "12_17_18");
    ASSERT_NE(wood, nullptr);
    // The tile is destroyed after the tap, so the raw pointer serves for the tap alone; a Ref can
    // still be tested afterwards and turns false once the object is gone.
    const host::Ref<host::ViewObject> tapped(wood);
    Tap(wood);
    // The names keep 12 and 17 and take their last id from the children of 18, which gives
    // 12_17_60 for oak: the tapped id 18 drops out of the key.
    const std::vector<std::string> woods = KeysWithPictures("12", 17, Children(18));
    ASSERT_EQ(woods.size(), 3u);
    // Comparing the whole list waits for two things at once: the three new tiles are placed and
    // the old ones are gone.
    ASSERT_TRUE(Pump([&] { return Names(kSamplesGrid) == woods; })) << Names(kSamplesGrid).size();
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(tapped) << "the tapped tile goes once its replacements are placed";
    EXPECT_EQ(Label(Tile(kSamplesGrid, "12_17_60")), "橡木");
    EXPECT_EQ(At(kSamplesGrid)->sizeDelta().y, 710);
    // The title bar shows the tapped tile's name; its back control reopens section 17.
    EXPECT_TRUE(At("Title")->activeSelf());
    EXPECT_EQ(Label(At("Title")), "木纹");
    EXPECT_EQ(At("Title/Back")->GetComponent<TitleBackTarget>()->num, 17);

    // Descending once more reaches a leaf: materials of 12/17/60.
    Tap(Tile(kSamplesGrid, "12_17_60"));
    ASSERT_TRUE(Pump([&] { return !Tiles(kSamplesResults).empty(); }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Label(At("Title")), "橡木");
    EXPECT_TRUE(Tiles(kSamplesGrid).empty()) << "a result fill takes the category tiles away";

    // Closing the section takes away what the descended tiles made as well.
    NoteManager::Get()->HideDrop(nullptr);
    // The tiles are counted after a frame, so the check does not require HideDrop to remove them
    // before it returns.
    harness->RunFrames(1);
    EXPECT_TRUE(Tiles(kSamplesResults).empty());
}

TEST_F(CategoryMenuTest, ASampleLeafListsItsMaterials) {
    WaitForSamples();
    int raised = 0;
    // The id is kept for Remove: the handler refers to the local counter and must not outlive this
    // test.
    const auto id = PhoneEvent::phoneSetState.Add([&] { ++raised; });
    // 22 (terrazzo) is a leaf on the second level.
    Tap(Tile(kSamplesGrid, "12_17_22"));
    // The test asks with the three ids of the tile's key, 12, 17 and 22, and derives the expected
    // tiles from that answer.
    const auto materials = Ask<JsonData::ThreeData>(
        [&](auto cb) { return net->PostMaterialModel(cb, 12, 17, 22, 0, "", 0); });
    ASSERT_TRUE(materials && materials->data && !materials->data->empty());
    std::vector<std::string> addresses;
    // Entries whose picture path is absent or shorter than six characters get no tile, so the wait
    // below counts addresses and not materials.
    for (const auto& m : *materials->data)
        if (m.ImgUrl && m.ImgUrl->size() >= 6) addresses.push_back(JsonData::IP + *m.ImgUrl);
    ASSERT_TRUE(Pump([&] { return Names(kSamplesResults).size() == addresses.size(); }));
    ASSERT_TRUE(Settle());
    PhoneEvent::phoneSetState.Remove(id);
    // One fill raises the event once, however many tiles it places.
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Names(kSamplesResults), addresses);
    EXPECT_TRUE(At("SamplesPanel/Imgs")->activeSelf());
    EXPECT_EQ(JsonData::mathType, JsonData::MathType::YangPin);
    // The flags run crosswise to mathType: a samples leaf leaves isHuaWen true and isYangPing
    // false, and the leaf in APatternLeafShowsPatternNumbers does the reverse.
    EXPECT_FALSE(JsonData::isYangPing);
    EXPECT_TRUE(JsonData::isHuaWen);
    ASSERT_NE(JsonData::jsonDataProoging, nullptr);
    // The stored answer keeps the entries that got no tile, so its size is compared with the
    // materials and not with addresses.
    EXPECT_EQ(JsonData::jsonDataProoging->data->size(), materials->data->size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        ASSERT_TRUE(JsonData::cacheData.contains(addresses[i]));
        // A result tile is named by its full picture address, which is also the cacheData key that
        // leads back to the material.
        const auto& material = JsonData::cacheData.at(addresses[i]);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(Label(Tile(kSamplesResults, addresses[i])), material->SampleName.value_or(""));
        EXPECT_TRUE(JsonData::ImageNames.contains(material->SampleName.value_or("")));
    }
    EXPECT_EQ(At(kSamplesResults)->sizeDelta().y,
              browse::GridRows(static_cast<int>(addresses.size())) * 655.0f);
}

TEST_F(CategoryMenuTest, ASampleLeafInEnglishShowsEnglishDisplayNames) {
    WaitForSamples();
    // The language changes after the category tiles are placed and before the tap, so it is in
    // force when the results get their names.
    JsonData::isChinese = false;
    Tap(Tile(kSamplesGrid, "12_17_27"));  // emboss: some samples lack an English name
    ASSERT_TRUE(Pump([&] { return !Tiles(kSamplesResults).empty(); }));
    ASSERT_TRUE(Settle());
    for (host::ViewObject* tile : Tiles(kSamplesResults)) {
        const auto& material = JsonData::cacheData.at(tile->name());
        // A sample without an English name shows SampleName with "No Data" joined on without a
        // space: 橡木 would read 橡木No Data. In both cases ImageNames leads from the shown name back
        // to SampleName.
        const std::string expectedName =
            material->SampleName_English.value_or(material->SampleName.value_or("") + "No Data");
        EXPECT_EQ(Label(tile), expectedName);
        EXPECT_EQ(JsonData::ImageNames.at(expectedName), material->SampleName.value_or(""));
    }
}

TEST_F(CategoryMenuTest, ApplicationFieldLeavesListSampleBooks) {
    WaitForSamples();
    Open("Fields");
    const auto fields = KeysWithPictures("12", 28, Children(28));
    ASSERT_TRUE(Pump([&] { return Names("FieldsPanel/Grid") == fields; }));
    ASSERT_TRUE(Settle());

    // 34 is a leaf on the second level: the books of 34, requested with the third id.
    Tap(Tile("FieldsPanel/Grid", "12_28_34"));
    const auto books = Ask<JsonData::MaterialcategoryBookModelData>(
        [&](auto cb) { return net->PostProductModel(cb, 34); });
    ASSERT_TRUE(books && books->data && !books->data->empty());
    // Every book gets a tile, with no filter on the picture path as in the sample list, so the
    // full counts must match.
    ASSERT_TRUE(Pump([&] { return Names("FieldsPanel/Imgs/Grid").size() == books->data->size(); }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(JsonData::mathType, JsonData::MathType::LingYu);
    for (const auto& book : *books->data) {
        const std::string address = JsonData::IP + book.CoverImg.value_or("");
        host::ViewObject* tile = Tile("FieldsPanel/Imgs/Grid", address);
        ASSERT_NE(tile, nullptr) << address;
        EXPECT_EQ(Label(tile), book.CategoryName.value_or(""));
        // The key is present although its value is null, so contains alone does not tell a
        // material from a cover; code that reads cacheData has to test the pointer.
        ASSERT_TRUE(JsonData::cacheData.contains(address));
        EXPECT_EQ(JsonData::cacheData.at(address), nullptr) << "a cover maps to no material";
    }
    EXPECT_TRUE(Tiles(kSamplesResults).empty()) << "the samples section was closed";

    // 29 is a group: descending to 30, a leaf, requests the books of 30.
    Open("Fields");
    ASSERT_TRUE(Pump([&] { return Names("FieldsPanel/Grid") == fields; }));
    ASSERT_TRUE(Settle());
    Tap(Tile("FieldsPanel/Grid", "12_28_29"));
    // The group's id 29 does not enter the child's key, which is 12_28_30 and not 12_28_29_30.
    ASSERT_TRUE(Pump([&] { return Tile("FieldsPanel/Grid", "12_28_30") != nullptr; }));
    ASSERT_TRUE(Settle());
    Tap(Tile("FieldsPanel/Grid", "12_28_30"));
    const auto books30 = Ask<JsonData::MaterialcategoryBookModelData>(
        [&](auto cb) { return net->PostProductModel(cb, 30); });
    ASSERT_TRUE(books30 && books30->data && !books30->data->empty());
    ASSERT_TRUE(Settle());
    std::vector<std::string> covers;
    for (const auto& book : *books30->data) covers.push_back(JsonData::IP + *book.CoverImg);
    // Comparing the lists and not just their sizes also ties the order of the tiles to that of the
    // answer.
    EXPECT_EQ(Names("FieldsPanel/Imgs/Grid"), covers);
}

TEST_F(CategoryMenuTest, ColourCardSectionListsItsCardsAtFirstOpeningAndByLeaf) {
    WaitForSamples();
    Open("Colours");
    // A third id of 0 takes in the cards of every type under 46/47; the leaf further down narrows
    // the same request to 49.
    const auto all =
        Ask<JsonData::ColorList>([&](auto cb) { return net->PostColorCard(cb, 46, 47, 0); });
    ASSERT_TRUE(all && all->data && !all->data->empty());
    ASSERT_TRUE(
        Pump([&] { return Tiles("ColoursPanel/ColorCard/Grid").size() == all->data->size(); }));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(At("ColoursPanel/ColorCard")->activeSelf());

    // A leaf (49, reds): the cards of 46/47/49.
    ASSERT_NE(Tile("ColoursPanel/Grid", "46_47_49"), nullptr);
    Tap(Tile("ColoursPanel/Grid", "46_47_49"));
    const auto reds =
        Ask<JsonData::ColorList>([&](auto cb) { return net->PostColorCard(cb, 46, 47, 49); });
    ASSERT_TRUE(reds && reds->data && !reds->data->empty());
    ASSERT_TRUE(
        Pump([&] { return Tiles("ColoursPanel/ColorCard/Grid").size() == reds->data->size(); }));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Logged("46 47 49"));
    int swatches = 0, pictures = 0;
    for (const auto& card : *reds->data) {
        host::ViewObject* tile = nullptr;
        // The search goes by ColourAtlaId because the tile's name is tied to the answer for
        // picture cards alone, as the second branch below shows.
        for (host::ViewObject* t : Tiles("ColoursPanel/ColorCard/Grid")) {
            auto* c = t->GetComponent<ColorCardTile>();
            if (c && c->ColorData && c->ColorData->ColourAtlaId == card.ColourAtlaId) tile = t;
        }
        ASSERT_NE(tile, nullptr) << card.ColourAtlaId.value_or("?");
        auto* colourTile = tile->GetComponent<ColorCardTile>();
        // The answer holds the id as text and the tile holds it as a number; a card without an id
        // is expected to carry 0.
        EXPECT_EQ(colourTile->ColourAtlaId, std::stoi(card.ColourAtlaId.value_or("0")));
        EXPECT_EQ(colourTile->isCollection, card.isCollect);
        EXPECT_EQ(Label(tile, "Num"), card.ColourAtlaNumber.value_or(""));
        EXPECT_EQ(Label(tile), card.ColourAtlaName.value_or(""));
        // A card with a ColourValue is drawn as a swatch of that colour; one without it shows a
        // picture, is named by ColourImg and keeps a record.
        if (card.ColourValue) {
            ++swatches;
            EXPECT_EQ(tile->Find("1")->GetComponent<host::Image>()->color,
                      browse::SwatchColour(*card.ColourValue));
        } else {
            ++pictures;
            EXPECT_EQ(tile->name(), card.ColourImg.value_or(""));
            EXPECT_NE(tile->Find("1")->GetComponent<host::Image>()->picture, nullptr);
            EXPECT_NE(colourTile->record, nullptr);
        }
    }
    // Guards the loop: without a swatch in the answer, the colour comparison would not have run at
    // all.
    EXPECT_GT(swatches, 0);

    // Reopening hides the colour-card panel and does not ask for the first list again.
    Open("Colours");
    // Checked both before and after settling, so a late answer that showed the panel again would
    // be caught.
    EXPECT_FALSE(At("ColoursPanel/ColorCard")->activeSelf());
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(At("ColoursPanel/ColorCard")->activeSelf());
}

TEST_F(CategoryMenuTest, LeavesThatRequestNothing) {
    WaitForSamples();
    int collections = 0, pageStates = 0;
    const auto a = LeafActions::openCollections.Add([&] { ++collections; });
    const auto b = LeafActions::clearPageState.Add([&] { ++pageStates; });
    // Each row holds a tile key and how often its leaf must raise the two events: 57 raises
    // openCollections once, 59 raises clearPageState once, 46_55 and 56 raise neither.
    struct Case {
        const char* name;
        int collections, pageStates;
    };
    // Trends (46/55) and the roots without a list of their own.
    const Case cases[] = {
        {"46_55_55", 0, 0}, {"57_57_57", 1, 0}, {"59_59_59", 0, 1}, {"56_56_56", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        collections = pageStates = 0;
        // The title is hidden first so that its return marks this row's tap as handled; left
        // visible by the row before, it would end the wait below at once.
        At("Title")->SetActive(false);
        Tap(HandTile(kSamplesGrid, c.name));
        ASSERT_TRUE(Pump([&] { return At("Title")->activeSelf(); }));
        // Nothing was started after the children answer.
        ASSERT_TRUE(Settle());
        // Two more frames give a wrongly started request time to show up in the task count.
        harness->RunFrames(2);
        EXPECT_EQ(harness->scene().tasks().Count(), 0u);
        EXPECT_EQ(collections, c.collections);
        EXPECT_EQ(pageStates, c.pageStates);
    }
    // A colour-card leaf that requests its list logs its three ids, as 46 47 49 does in the
    // colour-card test, so the missing line confirms that no list was asked for.
    EXPECT_FALSE(Logged("46 55 55"));
    EXPECT_TRUE(Tiles(kSamplesResults).empty());
    LeafActions::openCollections.Remove(a);
    LeafActions::clearPageState.Remove(b);
}

TEST_F(CategoryMenuTest, APatternLeafShowsPatternNumbers) {
    WaitForSamples();
    Open("Patterns");
    ASSERT_TRUE(Pump([&] { return Tile("PatternsPanel/Grid", "1_2_3") != nullptr; }));
    ASSERT_TRUE(Settle());
    // Both values start opposite to the result, so a leaf that left them alone would fail:
    // isHuaWen goes from true to false and stepCount from 3 to 0.
    JsonData::isHuaWen = true;
    JsonData::stepCount = 3;
    Tap(Tile("PatternsPanel/Grid", "1_2_3"));
    ASSERT_TRUE(Pump([&] { return !Tiles("PatternsPanel/Imgs/Grid").empty(); }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(JsonData::mathType, JsonData::MathType::HuaWen);
    EXPECT_EQ(JsonData::stepCount, 0);
    EXPECT_FALSE(JsonData::isHuaWen);
    EXPECT_TRUE(JsonData::isYangPing);
    // Pattern tiles are labelled with PatternNumber where sample tiles show SampleName; both find
    // their material by the tile's name.
    for (host::ViewObject* tile : Tiles("PatternsPanel/Imgs/Grid"))
        EXPECT_EQ(Label(tile), JsonData::cacheData.at(tile->name())->PatternNumber.value_or(""));
}

TEST_F(CategoryMenuTest, OpeningASectionClosesTheOthers) {
    WaitForSamples();
    Phone_Btn* samples = Menu("Samples");
    Open("Colours");
    harness->RunFrames(1);
    EXPECT_TRUE(Tiles(kSamplesGrid).empty());
    EXPECT_FALSE(At("Bar/Samples/ShortLine")->activeSelf());
    EXPECT_TRUE(At("Bar/Colours/ShortLine")->activeSelf());
    EXPECT_TRUE(samples->isClick);
    // The closed menu gives up its list of tiles too, and tasks then holds the newly opened menu
    // alone.
    EXPECT_TRUE(samples->uiLists.empty());
    ASSERT_EQ(NoteManager::Get()->tasks.size(), 1u);
    EXPECT_EQ(NoteManager::Get()->tasks[0].Get(), Menu("Colours"));
    // This tile shows that the colour section has been filled; settling afterwards leaves room for
    // samples answers still on their way.
    ASSERT_TRUE(Pump([&] { return Tile("ColoursPanel/Grid", "46_47_49") != nullptr; }));
    // The closed menu's late answers (its second level was asked again) draw nothing.
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Tiles(kSamplesGrid).empty());

    // Back to samples: it rebuilds from scratch, and closes the colour cards.
    Open("Samples");
    ASSERT_TRUE(Pump([&] { return Names(kSamplesGrid) == expected; }));
    EXPECT_FALSE(At("Bar/Colours/ShortLine")->activeSelf());
    EXPECT_TRUE(Menu("Colours")->isClick);
    ASSERT_EQ(NoteManager::Get()->tasks.size(), 1u);
    EXPECT_EQ(NoteManager::Get()->tasks[0].Get(), samples);
}

TEST_F(CategoryMenuTest, ALeafAnswerAfterTheUserLeftTheSectionDrawsNowhere) {
    WaitForSamples();
    catalog_demo::Fault slow;
    slow.latencyMs = 700;
    // Only the materials path is slowed, by 700 ms, so the children answer arrives first and
    // leaves a gap in which to change the section.
    demo->faults().Set("/api/service/stuffs-materials", slow);
    Tap(Tile(kSamplesGrid, "12_17_22"));
    // The children answer (none) comes first and starts the slow materials request.
    ASSERT_TRUE(Pump([&] { return At("Title")->activeSelf(); }));
    Open("Patterns");
    ASSERT_TRUE(Settle());
    demo->faults().ClearAll();
    EXPECT_TRUE(Tiles(kSamplesResults).empty());
    EXPECT_TRUE(Tiles("PatternsPanel/Imgs/Grid").empty()) << "drawn into another section";
    // A dropped answer must leave the shared data alone as well: the list is still null, since no
    // leaf has been filled so far in this test.
    EXPECT_EQ(JsonData::jsonDataProoging, nullptr);
    // The patterns section still works.
    ASSERT_NE(Tile("PatternsPanel/Grid", "1_2_3"), nullptr);
    Tap(Tile("PatternsPanel/Grid", "1_2_3"));
    ASSERT_TRUE(Pump([&] { return !Tiles("PatternsPanel/Imgs/Grid").empty(); }));
}

TEST_F(CategoryMenuTest, ALeafTileThatNoMenuPlacedFillsTheOpenMenus) {
    WaitForSamples();
    // A tile of the scene itself, not placed by a menu opening: its answer goes to every open
    // menu, as NoteManager routes leaf answers.
    Tap(HandTile("PatternsPanel/Grid", "12_17_22"));
    // The tile hangs in the patterns grid, yet the results land in the samples grid: the open menu
    // decides the place, not the tile's parent. A tile placed by a menu is bound to that menu, as
    // the test before this one shows.
    ASSERT_TRUE(Pump([&] { return !Tiles(kSamplesResults).empty(); }));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Tiles("PatternsPanel/Imgs/Grid").empty()) << "the patterns menu is not open";
    // The type still follows the key 12_17_22, which makes this a samples leaf wherever the tile
    // hangs.
    EXPECT_EQ(JsonData::mathType, JsonData::MathType::YangPin);
}

}  // namespace
}  // namespace menu_test
