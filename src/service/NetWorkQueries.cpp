// Catalogue queries of the service client: categories, materials, sample books, colour cards,
// trends, companies, company information and the 3D templates.
#include <string>
#include <utility>

#include "service/NetWork.h"
#include "service/NetWorkAnswer.h"

namespace {

// A category level: 0 means "not restricted" and is sent as the empty text.
std::string LevelText(std::int32_t id) {
    // With 12 the text is "12" and with 0 it is ""; a negative id keeps its sign and is sent as a
    // number.
    return id == 0 ? std::string() : std::to_string(id);
}

// Text for the log only. Zeros stay visible here, unlike in LevelText: 5, 0, 0 gives "5 0 0".
std::string Levels(std::int32_t one, std::int32_t two, std::int32_t three) {
    return std::to_string(one) + " " + std::to_string(two) + " " + std::to_string(three);
}

}  // namespace

// The top level of the category tree: fills the category name tables and hands each entry to
// the desktop category tree. Nothing is called back.
host::Task NetWork::GetStuffs() {
    // The handler captures nothing, so the ids and the hand-off it touches are shared state, not
    // tied to this instance. RunQuery takes query and handler by value, so both live on in its
    // coroutine after this function has returned.
    return RunQuery<JsonData::Stuffs>(
        Query::Get("/api/service/stuffs"), [](const Answer<JsonData::Stuffs>& answer) {
            // The answer itself is non-null, as RunQuery stops before the handler when reading
            // fails. Its list starts out empty, so none means the answer replaced it.
            if (!answer->data) return;
            for (const JsonData::data& entry : *answer->data) {
                // Matched on the Chinese name whatever the display language. An entry without a
                // name compares unequal, and without a match the previous id stays.
                if (entry.CategoryName == "数字样品") math = entry.CategoryId;
                if (entry.CategoryName == "数字花纹") flowers = entry.CategoryId;
                const std::string key = std::to_string(entry.CategoryId);
                // The first names seen for an id win: a later answer that renames the category
                // changes neither these tables nor the dropdown ones.
                if (!JsonData::chineseDic.contains(key)) {
                    // A missing name is stored as empty text, so the key exists and marks the id
                    // as known.
                    JsonData::chineseDic[key] = entry.CategoryName.value_or("");
                    JsonData::englishDic[key] = entry.CategoryName_English.value_or("");
                    // A name that would be a key but is none leaves that table alone.
                    const String& english = entry.CategoryName_English;
                    // These two tables are keyed by name, not id. The reverse entry is nested in
                    // this test: if a second category repeats an English name already present, its
                    // Chinese name gets no reverse entry either.
                    if (english && !JsonData::chineseDropdownItem.contains(*english)) {
                        JsonData::chineseDropdownItem[*english] = entry.CategoryName.value_or("");
                        if (entry.CategoryName &&
                            !JsonData::englishDropdownItem.contains(*entry.CategoryName))
                            JsonData::englishDropdownItem[*entry.CategoryName] = *english;
                    }
                }
                // Outside the new-id test, so entries already known are handed off again on every
                // call.
                if (handOffTopCategory) {
                    const String& name =
                        JsonData::isChinese ? entry.CategoryName : entry.CategoryName_English;
                    handOffTopCategory(entry.CategoryId, name.value_or(""));
                }
            }
        });
}

host::Task NetWork::GetStuffsChild(
    std::function<void(Answer<JsonData::Stuffs>, const Item&)> callBack, std::int32_t id, Item item,
    const String&) {
    // The query always carries the session's filter, whatever the caller passed.
    auto fields =
        platform::FormEncoding().Add("id", id).Add("Filtercategory", JsonData::Filtercategory);
    return RunQuery<JsonData::Stuffs>(
        Query::Get("/api/service/stuffs-child", std::move(fields)),
        [callBack = std::move(callBack), item = std::move(item)](Answer<JsonData::Stuffs> a) {
            // RunQuery's own check sees only this wrapper, which is never empty, so the caller's
            // callback has to be tested here. It gets the item by reference to the handler's copy
            // and must copy it to keep it.
            if (callBack) callBack(std::move(a), item);
        });
}

host::Task NetWork::PostMaterialModel(std::function<void(Answer<JsonData::ThreeData>)> callBack,
                                      std::int32_t one, std::int32_t two, std::int32_t three,
                                      std::int32_t isres, const String& word,
                                      std::int32_t ApplicationId) {
    platform::FormEncoding fields;
    fields.Add("OneclassId", LevelText(one))
        .Add("TwoclassId", LevelText(two))
        .Add("ThreeclassId", LevelText(three))
        .Add("cid", JsonData::cid)
        .Add("word", word)
        .Add("isres", isres)
        .Add("Filterproducts", JsonData::Filterproducts)
        .Add("minprice", JsonData::minprice)
        .Add("maxprice", JsonData::maxprice);
    // 0 leaves this field out of the form altogether, while an unrestricted level is still sent,
    // as empty text.
    if (ApplicationId != 0) fields.Add("ApplicationId", ApplicationId);
    return RunQuery<JsonData::ThreeData>(
        Query::Post("/api/service/stuffs-materials", std::move(fields))
            .InLoading()
            .NoTimeout()
            .LogFirst(Levels(one, two, three)),
        std::move(callBack));
}

host::Task NetWork::PostProductModel(
    std::function<void(Answer<JsonData::MaterialcategoryBookModelData>)> callBack,
    std::int32_t ParentID) {
    // RunQuery shows the loading indicator before sending and hides it only after the callback has
    // returned, so the callback runs with it still visible. An empty callback is accepted.
    return RunQuery<JsonData::MaterialcategoryBookModelData>(
        Query::Post("/api/service/book-list", platform::FormEncoding().Add("ParentID", ParentID))
            .InLoading(),
        std::move(callBack));
}

host::Task NetWork::PostColorCard(std::function<void(Answer<JsonData::ColorList>)> callBack,
                                  std::int32_t one, std::int32_t two, std::int32_t three) {
    // `one` (the section's root id) is only logged.
    auto fields = platform::FormEncoding()
                      .Add("ColourAtlaTypeID", two)
                      .Add("ColourAtlaTwoType", three)
                      .Add("UserID", JsonData::cid)
                      .Add("Filtercolouratla", JsonData::Filtercolouratla);
    // The two levels were added as plain numbers, without LevelText, so a 0 is not turned into
    // empty text as it is for materials.
    return RunQuery<JsonData::ColorList>(
        Query::Get("/api/service/Colorcard-List", std::move(fields))
            .InLoading()
            .NoTimeout()
            .LogFirst(Levels(one, two, three)),
        std::move(callBack));
}

host::Task NetWork::GetTrends(std::function<void(Answer<JsonData::GetTrendsData>)> callBack) {
    return RunQuery<JsonData::GetTrendsData>(
        Query::Get("/api/service/Trends-List",
                   platform::FormEncoding().Add("Filtertrend", JsonData::Filtertrend))
            .InLoading(),
        std::move(callBack));
}

host::Task NetWork::GetCompany(std::function<void(Answer<JsonData::GetCompang>)> callBack) {
    // The handler needs the instance for Log, so it must still exist when the answer arrives.
    return RunQuery<JsonData::GetCompang>(
        Query::Get("/api/service/GetCompany"),
        [this, callBack = std::move(callBack)](Answer<JsonData::GetCompang> answer) {
            if (callBack) callBack(std::move(answer));
            // Logged after the callback returns, and also when there is none.
            Log("2");
        });
}

host::Task NetWork::GetCpmpanyInformation(
    std::function<void(Answer<JsonData::GetCompanyInformationData>, const Item&)> callBack,
    Item item) {
    return RunQuery<JsonData::GetCompanyInformationData>(
        Query::Get("/api/service/GetCompanyInformation"),
        [callBack = std::move(callBack),
         item = std::move(item)](Answer<JsonData::GetCompanyInformationData> answer) {
            // The nodes replace the last answer's; item lists of known node ids stay.
            JsonData::informations.clear();
            // The clearing came first, so an answer without a list leaves no nodes behind.
            if (answer->data) {
                for (const JsonData::CompanyInformation& node : *answer->data) {
                    JsonData::informations.push_back(node);
                    const std::int32_t id = node.CompanyInformationId;
                    // If node 7 of type 1 arrives twice, both copies enter the node list, but the
                    // item table keeps the first one's texts. Nodes of types other than 1 and 2
                    // appear in the node list only.
                    if (node.NodeType == 1 && !JsonData::inforCompanys.contains(id))
                        JsonData::inforCompanys[id] = node.TextModel;
                    if (node.NodeType == 2 && !JsonData::inforCompanyVideos.contains(id))
                        JsonData::inforCompanyVideos[id] = node.VideoModel;
                }
            }
            // Last on purpose: the callback finds the tables filled, and moving the answer earlier
            // would take away the list the loop reads.
            if (callBack) callBack(std::move(answer), item);
        });
}

host::Task NetWork::GetThreeSample(std::function<void(Answer<JsonData::GetTreeSample>)> callBack,
                                   bool isShow) {
    // Without isShow nothing is sent and nothing calls back: an empty task.
    if (!isShow) return {};
    // Only this path touches the loading indicator; a call with isShow false leaves it as it was.
    return RunQuery<JsonData::GetTreeSample>(Query::Get("/api/service/templates").InLoading(),
                                             std::move(callBack));
}
