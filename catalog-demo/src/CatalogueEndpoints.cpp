// The catalogue: categories, materials and their search, sample books, colour cards, trends,
// companies, company information and 3D templates.
#include "Api.h"
#include "Records.h"

namespace catalog_demo {

namespace {

// Answers the read-only catalogue queries: a handler checks its fields, takes a connection from
// the pool, runs its queries and turns the rows into JSON. Material searches and trends are
// narrowed by two lists, the filter stored for the customer and the one sent with the request. An
// empty list sets no limit, and a row must satisfy both. Most answers put their rows under data
// beside the status members, but colour cards and company information send data alone. Every route
// needs a bearer token, yet none needs a signed-in customer.
json Stuffs(Service& service, ApiContext&) {
    auto db = service.pool->Acquire();
    json out = Envelope("stuffs", 200, "");
    out["data"] = CategoryRows(*db, 0, {}, {});
    return out;
}

json StuffsChild(Service& service, ApiContext& ctx) {
    const int id = ctx.NeedId("id");
    const std::vector<int> sent = ctx.NeedIdList("Filtercategory");
    auto db = service.pool->Acquire();
    const Filters stored = CustomerFilters(*db, ctx.customer);
    json out = Envelope("stuffs-child", 200, "");
    // Id 0 gets an empty list here. The rows for 0 are served by Stuffs, which applies no filters.
    out["data"] = id == 0 ? json::array() : CategoryRows(*db, id, stored.category, sent);
    return out;
}

json StuffsMaterials(Service& service, ApiContext& ctx) {
    // On each of the three levels, 0 or an empty field means no limit.
    const int one = ctx.NeedId("OneclassId", true);
    const int two = ctx.NeedId("TwoclassId", true);
    const int three = ctx.NeedId("ThreeclassId", true);
    ctx.CheckNamedCustomer("cid");
    const std::string& word = ctx.Need("word");
    const int isres = ctx.NeedInt("isres", true);
    if (isres != 0 && isres != 1) throw ApiError{400, "field isres must be 0 or 1"};
    const std::vector<int> sent = ctx.NeedIdList("Filterproducts");
    const int minprice = ctx.NeedId("minprice", true);
    const int maxprice = ctx.NeedId("maxprice", true);
    int application = 0;
    // This field may be absent altogether. Need would answer that with 400, so its presence is
    // tested first, and both a missing and an empty field end up as 0.
    if (ctx.fields.count("ApplicationId")) application = ctx.NeedId("ApplicationId", true);
    if (word.size() > 200) throw ApiError{400, "field word is too long"};

    auto db = service.pool->Acquire();
    const Filters stored = CustomerFilters(*db, ctx.customer);
    // WHERE 1 lets every condition start with AND. Each one has a first half that is true for 0,
    // an empty text or an empty list, which switches it off. The SQL text and the parameter
    // numbers thus stay the same whichever fields are set.
    std::string sql = std::string("SELECT ") + kMaterialColumns + " FROM material m WHERE 1";
    // Parameters: ?1 customer, then one per condition in a fixed order.
    sql += " AND (?2 = 0 OR m.one = ?2)";
    // category_path lists pairs of ancestor and descendant, so one lookup covers a whole subtree
    // without recursion. If category 12 has the descendants 31 and 32, then TwoclassId 12 finds
    // materials whose column three is 31 or 32.
    sql +=
        " AND (?3 = 0 OR m.three IN (SELECT descendant FROM category_path WHERE ancestor = "
        "?3))";
    sql +=
        " AND (?4 = 0 OR m.three IN (SELECT descendant FROM category_path WHERE ancestor = "
        "?4))";
    // instr takes the word literally, so % and _ are not wildcards as they would be with LIKE.
    // Lowering both sides makes the search ignore the case of ASCII letters: AB finds xab-1. A hit
    // in any of the four columns is enough, and coalesce lets a NULL column count as empty text.
    sql +=
        " AND (?5 = '' OR instr(lower(coalesce(m.sample_name,'')), lower(?5)) > 0 OR "
        "instr(lower(coalesce(m.sample_name_en,'')), lower(?5)) > 0 OR "
        "instr(lower(coalesce(m.sample_number,'')), lower(?5)) > 0 OR "
        "instr(lower(coalesce(m.pattern_number,'')), lower(?5)) > 0)";
    sql += " AND (?6 = 0 OR m.material_resource IS NOT NULL)";
    // Both bounds are inclusive, and either may be left open: 100 and 0 means from 100 upwards. As
    // soon as one bound is set, materials without a guide price drop out, since a comparison with
    // NULL is not true.
    sql += " AND (?7 = 0 OR m.guide_price >= ?7) AND (?8 = 0 OR m.guide_price <= ?8)";
    sql +=
        " AND (?9 = 0 OR m.application_id IN (SELECT descendant FROM category_path WHERE "
        "ancestor = ?9))";
    // The stored and the sent list are separate conditions joined by AND, so a request can narrow
    // the customer's stored filter but never widen it. Each list travels as one JSON text, so its
    // length does not change the number of parameters.
    sql += " AND (json_array_length(?10) = 0 OR " + ProductFilterSql(10) + ")";
    sql += " AND (json_array_length(?11) = 0 OR " + ProductFilterSql(11) + ")";
    sql += " ORDER BY m.id";
    auto& q = db->Prepare(sql);
    // The numbers must match those written into the SQL above, including the 10 and 11 passed to
    // ProductFilterSql.
    q.Bind(1, ctx.customer).Bind(2, one).Bind(3, two).Bind(4, three).Bind(5, word).Bind(6, isres);
    q.Bind(7, minprice).Bind(8, maxprice).Bind(9, application);
    q.Bind(10, IdListJson(stored.products)).Bind(11, IdListJson(sent));
    json list = json::array();
    while (q.Step()) list.push_back(MaterialJson(q));
    json out = Envelope("stuffs-materials", 200, "");
    out["data"] = std::move(list);
    return out;
}

json BookList(Service& service, ApiContext& ctx) {
    const int parent = ctx.NeedId("ParentID");
    auto db = service.pool->Acquire();
    const Filters stored = CustomerFilters(*db, ctx.customer);
    // Finds the books of the whole subtree below the parent, not just those directly under it. The
    // id breaks ties between equal sort values, so the order is stable.
    auto& q = db->Prepare(
        "SELECT id, parent_id, name, name_en, number, explain, explain_en, type, sort, "
        "is_display, cover_img, "
        "matter_img FROM book WHERE parent_id IN (SELECT descendant FROM category_path WHERE "
        "ancestor = ?) "
        "ORDER BY sort, id");
    q.Bind(1, parent);
    json books = json::array();
    // Filled in step with books, so that ids[i] belongs to books[i] when the products are added
    // below.
    std::vector<int> ids;
    while (q.Step()) {
        ids.push_back(q.Int(0));
        books.push_back({{"CategoryId", q.Int(0)},
                         {"ParentId", std::to_string(q.Int(1))},
                         {"CategoryName", TextOrNull(q, 2)},
                         {"CategoryName_English", TextOrNull(q, 3)},
                         {"CategoryNumber", TextOrNull(q, 4)},
                         {"CategoryExplain", TextOrNull(q, 5)},
                         {"CategoryExplain_English", TextOrNull(q, 6)},
                         {"CategoryType", q.Int(7)},
                         {"Sort", q.Int(8)},
                         {"IsDisplay", q.Int(9)},
                         {"CoverImg", TextOrNull(q, 10)},
                         {"MatterImg", TextOrNull(q, 11)}});
    }
    q.Reset();
    // Prepared once and run again for each book. Only the stored filter applies, as this request
    // sends none of its own.
    auto& p = db->Prepare(
        std::string("SELECT ") + kMaterialColumns +
        " FROM book_product b JOIN material m ON m.id = b.material_id WHERE b.book_id = ?2 AND "
        "(json_array_length(?3) = 0 OR " +
        ProductFilterSql(3) + ") ORDER BY b.sort");
    for (size_t i = 0; i < ids.size(); ++i) {
        // SQLite refuses new values on a statement that has been stepped but not reset, so this
        // must come before Bind on every pass after the first.
        p.Reset();
        p.Bind(1, ctx.customer).Bind(2, ids[i]).Bind(3, IdListJson(stored.products));
        json products = json::array();
        while (p.Step()) products.push_back(MaterialJson(p));
        // A book without matching materials gets an empty array, so the member is present in every
        // book.
        books[i]["Product"] = std::move(products);
    }
    json out = Envelope("book-list", 200, "");
    out["data"] = std::move(books);
    return out;
}

json ColorcardList(Service& service, ApiContext& ctx) {
    const int type = ctx.NeedId("ColourAtlaTypeID", true);
    const int two = ctx.NeedId("ColourAtlaTwoType", true);
    // Lets a client with nobody signed in ask too, by sending 0 or an empty field.
    ctx.CheckNamedCustomer("UserID");
    const std::vector<int> sent = ctx.NeedIdList("Filtercolouratla");
    auto db = service.pool->Acquire();
    // The last argument is what differs from the list of the customer's collection, which calls
    // the same function with true.
    return {{"data", ColourCards(*db, ctx.customer, type, two, sent, false)}};
}

json TrendsList(Service& service, ApiContext& ctx) {
    const std::vector<int> sent = ctx.NeedIdList("Filtertrend");
    auto db = service.pool->Acquire();
    const Filters stored = CustomerFilters(*db, ctx.customer);
    // With 1, 2, 3 stored and 2, 5 sent, only trend 2 remains; with nothing stored, 2 and 5 both
    // do. The newest come first, and the id orders those with equal times.
    auto& q = db->Prepare(
        "SELECT colour_atla_id, info_id, title, title_en, link, link_en, text_html, user_name, "
        "create_time FROM trend "
        "WHERE (json_array_length(?1) = 0 OR id IN (SELECT value FROM json_each(?1))) AND "
        "(json_array_length(?2) = 0 OR id IN (SELECT value FROM json_each(?2))) ORDER BY "
        "create_time DESC, id");
    q.Bind(1, IdListJson(stored.trend)).Bind(2, IdListJson(sent));
    json list = json::array();
    while (q.Step()) {
        list.push_back({{"ColourAtlaId", q.Int(0)},
                        {"CompanyInformationId", q.Int(1)},
                        {"Title", TextOrNull(q, 2)},
                        {"Title_English", TextOrNull(q, 3)},
                        {"LinkAddress", TextOrNull(q, 4)},
                        {"LinkAddress_English", TextOrNull(q, 5)},
                        {"TextHtml", TextOrNull(q, 6)},
                        {"UserName", TextOrNull(q, 7)},
                        {"CreateTime", TextOrNull(q, 8)}});
    }
    json out = Envelope("Trends-List", 200, "");
    out["data"] = std::move(list);
    return out;
}

json GetCompany(Service& service, ApiContext&) {
    auto db = service.pool->Acquire();
    // These ids are the ones that the registration accepts as CompanyId.
    auto& q = db->Prepare("SELECT id, name, view_guide, view_range FROM company ORDER BY id");
    json list = json::array();
    while (q.Step())
        list.push_back({{"CompanyId", q.Int(0)},
                        {"Companyname", q.Text(1)},
                        {"Viewguideprice", q.Int(2) != 0},
                        {"Viewpricerange", q.Int(3) != 0}});
    json out = Envelope("GetCompany", 200, "");
    out["data"] = std::move(list);
    return out;
}

json GetCompanyInformation(Service& service, ApiContext&) {
    auto db = service.pool->Acquire();
    auto& q = db->Prepare(
        "SELECT id, title, title_en, information_type, content_type, language_type, node_type, "
        "link, link_en, sort "
        "FROM info_node ORDER BY sort, id");
    // Works in two passes: first all nodes are collected, then each one gets its videos and texts.
    json nodes = json::array();
    while (q.Step()) {
        // Both lists start as empty arrays, so a node without videos or texts still carries the
        // two members.
        nodes.push_back({{"CompanyInformationId", q.Int(0)},
                         {"Title", TextOrNull(q, 1)},
                         {"Title_English", TextOrNull(q, 2)},
                         {"InformationType", q.Int(3)},
                         {"ContentTtype", q.Int(4)},
                         {"LanguageType", q.Int(5)},
                         {"NodeType", q.Int(6)},
                         {"LinkAddress", TextOrNull(q, 7)},
                         {"LinkAddress_English", TextOrNull(q, 8)},
                         {"Sort", q.Int(9)},
                         {"VideoModel", json::array()},
                         {"TextModel", json::array()}});
    }
    q.Reset();
    // This statement and the next are each prepared once and then run again for every node.
    auto& v = db->Prepare(
        "SELECT id, node_id, name, name_en, link, link_en, img, sort FROM info_video WHERE "
        "node_id = ? ORDER BY sort");
    auto& t = db->Prepare(
        "SELECT id, node_id, language_type, name, name_en, link, link_en, sort, img FROM "
        "info_text WHERE node_id = ? ORDER BY sort");
    for (auto& node : nodes) {
        // Reads the id back from the JSON built above, which works because it was stored there as
        // a number.
        const int id = node["CompanyInformationId"];
        v.Reset();
        v.Bind(1, id);
        while (v.Step())
            node["VideoModel"].push_back({{"VideoId", v.Int(0)},
                                          {"CompanyInformationId", v.Int(1)},
                                          {"VideoName", TextOrNull(v, 2)},
                                          {"VideoName_English", TextOrNull(v, 3)},
                                          {"VideoLinkaddress", TextOrNull(v, 4)},
                                          {"VideoLinkaddress_English", TextOrNull(v, 5)},
                                          {"ImgLinkaddress", TextOrNull(v, 6)},
                                          {"Sort", v.Int(7)}});
        t.Reset();
        t.Bind(1, id);
        // In this query sort comes before img, the other way round than for the videos, so Sort is
        // column 7 and ImgLinkaddress column 8.
        while (t.Step())
            node["TextModel"].push_back({{"TextId", t.Int(0)},
                                         {"CompanyInformationId", t.Int(1)},
                                         {"LanguageType", t.Int(2)},
                                         {"TextName", TextOrNull(t, 3)},
                                         {"TextName_English", TextOrNull(t, 4)},
                                         {"TextLinkaddress", TextOrNull(t, 5)},
                                         {"TextLinkaddress_English", TextOrNull(t, 6)},
                                         {"Sort", t.Int(7)},
                                         {"ImgLinkaddress", TextOrNull(t, 8)}});
    }
    return {{"data", nodes}};
}

json Templates(Service& service, ApiContext&) {
    auto db = service.pool->Acquire();
    auto& q = db->Prepare(
        "SELECT id, name, name_en, type, type_name, type_name_en, model_name, model_url, "
        "android_url, ios_url, img_url, "
        "img_list, accessory_list, android_img_list, android_accessory_list, ios_img_list, "
        "ios_accessory_list "
        "FROM template ORDER BY type, id");
    // Entry i names column i of the SELECT, so the two must keep the same order, and the 17 in the
    // loop below must match the length of both.
    static const char* names[] = {"WhiteTemplateID",
                                  "WhiteTemplateName",
                                  "WhiteTemplateName_English",
                                  "WhiteTemplateType",
                                  "WhiteTemplateTypeName",
                                  "WhiteTemplateTypeName_English",
                                  "WhiteTemplateModelName",
                                  "WhiteTemplateModelUrl",
                                  "WhiteTemplateModelAndroidUrl",
                                  "WhiteTemplateModeliosUrl",
                                  "WhiteTemplateModelImgUrl",
                                  "ImgList",
                                  "AccessoryList",
                                  "AndroidImgList",
                                  "AndroidAccessoryList",
                                  "iOSImgList",
                                  "iOSAccessoryList"};
    json list = json::array();
    while (q.Step()) {
        json t = json::object();
        // Columns 0 and 3, the id and the type, go out as numbers. All others pass through
        // TextOrNull, including the columns that hold lists.
        for (int i = 0; i < 17; ++i)
            t[names[i]] = (i == 0 || i == 3) ? json(q.Int(i)) : TextOrNull(q, i);
        list.push_back(std::move(t));
    }
    json out = Envelope("templates", 200, "");
    out["data"] = std::move(list);
    return out;
}

}  // namespace

void AddCatalogueEndpoints(Routes& routes, Service& service) {
    auto add = [&](const char* method, const char* name, json (*f)(Service&, ApiContext&)) {
        // The path alone is the key, so a name can have one method only: a second add for it would
        // replace the first. The handler refers to the service, which must therefore outlive the
        // table.
        routes["/api/service/" + std::string(name)] =
            Route{method, true, [&service, f](ApiContext& c) { return f(service, c); }};
    };
    add("GET", "stuffs", Stuffs);
    add("GET", "stuffs-child", StuffsChild);
    add("GET", "Colorcard-List", ColorcardList);
    add("GET", "Trends-List", TrendsList);
    add("GET", "GetCompany", GetCompany);
    add("GET", "GetCompanyInformation", GetCompanyInformation);
    add("GET", "templates", Templates);
    add("POST", "stuffs-materials", StuffsMaterials);
    add("POST", "book-list", BookList);
}

}  // namespace catalog_demo
