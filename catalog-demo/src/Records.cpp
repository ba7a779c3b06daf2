/*
 * Turns catalogue rows into JSON and builds the SQL that narrows them. Lists of ids travel as JSON
 * array text bound to a single parameter and unpacked by json_each, so the SQL text does not
 * change with their length. CategoryRows and ColourCards run their own queries, applying two id
 * lists that must both pass, where an empty one restricts nothing. For materials there are only
 * parts: a caller's query selects kMaterialColumns, may add ProductFilterSql, and hands each row
 * to MaterialJson.
 */
#include "Records.h"

namespace catalog_demo {

// Keeps SQL NULL apart from an empty string: the first becomes JSON null, the second "".
json TextOrNull(const Statement& s, int column) {
    return s.IsNull(column) ? json(nullptr) : json(s.Text(column));
}

// Ids 3 and 7 give "[3,7]"; no ids give "[]", whose json_array_length of 0 switches the list
// conditions below off.
std::string IdListJson(const std::vector<int>& ids) {
    std::string out = "[";
    for (size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + std::to_string(ids[i]);
    return out + "]";
}

// Customer 0 skips the query, and an id without a row also returns empty lists. A column for which
// ParseIdList yields no value becomes an empty list too.
Filters CustomerFilters(Connection& db, int customer) {
    Filters f;
    if (customer == 0) return f;
    auto& q =
        db.Prepare("SELECT f_products, f_category, f_colour, f_trend FROM customer WHERE id = ?");
    q.Bind(1, customer);
    if (q.Step()) {
        f.products = ParseIdList(q.Text(0)).value_or(std::vector<int>{});
        f.category = ParseIdList(q.Text(1)).value_or(std::vector<int>{});
        f.colour = ParseIdList(q.Text(2)).value_or(std::vector<int>{});
        f.trend = ParseIdList(q.Text(3)).value_or(std::vector<int>{});
    }
    return f;
}

// MaterialJson reads these by position, so a column added or moved here must change there as well.
// The query has to alias the material table as m and bind the customer id to ?1, which the last
// column uses for the collected flag.
const char* const kMaterialColumns =
    "m.id,m.one,m.two,m.three,m.pattern_number,m.sample_name,m.sample_name_en,m.sample_number,"
    "m.specifications,m.guideprice,"
    "m.pricerange,m.function_desc,m.function_desc_en,m.effect_desc,m.effect_desc_en,m.book_"
    "name,m.book_name_en,"
    "m.book_number,m.application_area,m.matter,m.one_name,m.two_name,m.three_name,m.one_name_"
    "en,m.two_name_en,"
    "m.three_name_en,m.imglist,m.abbrev_list,m.img_url,m.original_img_url,m.material_resource,"
    "m.model_url,"
    "m.application_id,m.category_list,m.category_list_en,m.category_list_by_id,"
    "EXISTS(SELECT 1 FROM material_store s WHERE s.customer_id = ?1 AND s.material_id = m.id)";

json MaterialJson(const Statement& s) {
    static const char* names[] = {"id",
                                  "OneclassId",
                                  "TwoclassId",
                                  "ThreeclassId",
                                  "PatternNumber",
                                  "SampleName",
                                  "SampleName_English",
                                  "SampleNumber",
                                  "ProductSpecifications",
                                  "Guideprice",
                                  "Pricerange",
                                  "FunctionDescription",
                                  "FunctionDescription_English",
                                  "EffectDescription",
                                  "EffectDescription_English",
                                  "SamplebookName",
                                  "SamplebookName_English",
                                  "SamplebookNumber",
                                  "Applicationarea",
                                  "Matter",
                                  "OneclassName",
                                  "TwoclassName",
                                  "ThreeclassName",
                                  "OneclassName_English",
                                  "TwoclassName_English",
                                  "ThreeclassName_English",
                                  "Imglist",
                                  "AbbreviationimgList",
                                  "ImgUrl",
                                  "OriginalImgUrl",
                                  "MaterialResource",
                                  "ModelUrl",
                                  "ApplicationId",
                                  "CategoryList",
                                  "CategoryList_English",
                                  "CategoryListById"};
    json m = json::object();
    for (int i = 0; i < 36; ++i) {
        // The id, the three class ids and column 32 (ApplicationId) go out as numbers, the rest as
        // text or null.
        if (i <= 3 || i == 32)
            m[names[i]] = s.Int(i);
        else
            m[names[i]] = TextOrNull(s, i);
    }
    // Index 36 is the EXISTS column, just after the 36 named ones (0 to 35).
    m["isCollect"] = s.Int(36) != 0;
    return m;
}

// Keeps a material when category_path links its m.three to one of the ids bound at `param` as
// ancestor. Unlike the list conditions in the queries below, an empty list matches nothing here,
// so a caller wanting no restriction must leave the condition out.
std::string ProductFilterSql(int param) {
    return "EXISTS(SELECT 1 FROM category_path p WHERE p.descendant = m.three AND p.ancestor "
           "IN "
           "(SELECT value FROM json_each(?" +
           std::to_string(param) + ")))";
}

json CategoryRows(Connection& db, int parent, const std::vector<int>& stored,
                  const std::vector<int>& sent) {
    std::string sql =
        "SELECT c.id, c.parent_id, c.name, c.name_en, c.sort, c.img_url FROM category c WHERE "
        "c.parent_id = ?1";
    // A category passes if it lies above or below a listed id, so a reader can walk from the top
    // down to the chosen category and on into its children, while unrelated branches drop out.
    // With the list [12], a parent of 12 and a child of 12 both stay, but a sibling of 12 goes.
    auto visible = [](int param) {
        const std::string p = "?" + std::to_string(param);
        return " AND (json_array_length(" + p +
               ") = 0 OR EXISTS(SELECT 1 FROM category_path q WHERE "
               "(q.ancestor = c.id AND q.descendant IN (SELECT value FROM json_each(" +
               p +
               "))) OR "
               "(q.descendant = c.id AND q.ancestor IN (SELECT value FROM json_each(" +
               p + ")))))";
    };
    // Top-level rows (parent 0) are not filtered. Parameters 2 and 3 exist in the SQL only when
    // these conditions are added, so the binding below repeats the same test.
    if (parent != 0) sql += visible(2) + visible(3);
    sql += " ORDER BY c.sort, c.id";
    auto& q = db.Prepare(sql);
    q.Bind(1, parent);
    if (parent != 0) q.Bind(2, IdListJson(stored)).Bind(3, IdListJson(sent));
    json list = json::array();
    while (q.Step()) {
        list.push_back({{"CategoryId", q.Int(0)},
                        {"ParentId", std::to_string(q.Int(1))},
                        {"CategoryName", q.Text(2)},
                        {"CategoryName_English", TextOrNull(q, 3)},
                        {"Sort", q.Int(4)},
                        {"ImgUrl", TextOrNull(q, 5)}});
    }
    return list;
}

// A missing `type` or `twoType` is bound as 0, which turns its condition off, so passing 0 means
// the same as passing nothing.
json ColourCards(Connection& db, int customer, std::optional<int> type, std::optional<int> twoType,
                 const std::vector<int>& sentFilter, bool collectedOnly) {
    const Filters stored = CustomerFilters(db, customer);
    std::string sql =
        "SELECT k.id, k.type, t1.name, t1.name_en, k.two_type, t2.name, t2.name_en, k.name, "
        "k.name_en, k.number, "
        "k.value, k.img, k.title, k.text_html, EXISTS(SELECT 1 FROM colour_store s WHERE "
        "s.customer_id = ?1 AND "
        "s.card_id = k.id) FROM colour_card k LEFT JOIN category t1 ON t1.id = k.type LEFT "
        "JOIN category t2 ON "
        "t2.id = k.two_type";
    // This inner join drops cards the customer has not collected and supplies cs.seq for the
    // ordering; the left joins above keep cards whose category row is absent, with null names.
    if (collectedOnly) sql += " JOIN colour_store cs ON cs.card_id = k.id AND cs.customer_id = ?1";
    sql += " WHERE (?2 = 0 OR k.type = ?2) AND (?3 = 0 OR k.two_type = ?3)";
    // Parameter 4 is the customer's stored list and 5 the sent one. A card passes a list through
    // either of its two types: with stored [5] and sent [5,9], a card of type 9 passes only if its
    // two_type is 5.
    for (int p : {4, 5}) {
        const std::string s = "?" + std::to_string(p);
        sql += " AND (json_array_length(" + s + ") = 0 OR k.type IN (SELECT value FROM json_each(" +
               s + ")) OR k.two_type IN (SELECT value FROM json_each(" + s + ")))";
    }
    sql += collectedOnly ? " ORDER BY cs.seq" : " ORDER BY k.id";
    auto& q = db.Prepare(sql);
    q.Bind(1, customer).Bind(2, type.value_or(0)).Bind(3, twoType.value_or(0));
    q.Bind(4, IdListJson(stored.colour)).Bind(5, IdListJson(sentFilter));
    json list = json::array();
    while (q.Step()) {
        // Values are picked by select position, not in key order: the collected flag is column 14,
        // the last one selected, though it is written before Title and TextHtml.
        list.push_back({{"ColourAtlaId", std::to_string(q.Int(0))},
                        {"ColourAtlaType", q.Int(1)},
                        {"ColourAtlaTypeNmae", TextOrNull(q, 2)},
                        {"ColourAtlaTypeNmae_English", TextOrNull(q, 3)},
                        {"ColourAtlaTwoType", q.Int(4)},
                        {"ColourAtlaTwoTypeNmae", TextOrNull(q, 5)},
                        {"ColourAtlaTwoTypeNmae_English", TextOrNull(q, 6)},
                        {"ColourAtlaName", TextOrNull(q, 7)},
                        {"ColourAtlaName_English", TextOrNull(q, 8)},
                        {"ColourAtlaNumber", TextOrNull(q, 9)},
                        {"ColourValue", TextOrNull(q, 10)},
                        {"ColourImg", TextOrNull(q, 11)},
                        {"isCollect", q.Int(14) != 0},
                        {"Title", TextOrNull(q, 12)},
                        {"TextHtml", TextOrNull(q, 13)}});
    }
    return list;
}

}  // namespace catalog_demo
