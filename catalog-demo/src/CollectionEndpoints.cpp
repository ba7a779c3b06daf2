// The customer's collections of materials and colour cards.
#include "Api.h"
#include "Records.h"

namespace catalog_demo {

namespace {

// Keeps the collections of materials and colour cards that a customer builds up, and lists them.
// Every handler starts with RequireCustomer, so a token alone is not enough: a login must have
// bound the customer to it. Storing and removing share one function per kind, told apart by a flag
// that the routes at the end fill in. Both answer 200 even when the entry was already there or
// already gone. Each insert takes the customer's next sequence number, and the material list is
// sorted by it.
json MaterialsStore(Service& service, ApiContext& ctx, bool store) {
    const int customer = ctx.RequireCustomer("cid");
    const int mid = ctx.NeedId("mid");
    auto db = service.pool->Acquire();
    // Checked for removal as well as for storing, so an unknown id gets 404 either way.
    auto& e = db->Prepare("SELECT 1 FROM material WHERE id = ?");
    e.Bind(1, mid);
    if (!e.Step()) throw ApiError{404, "no material " + std::to_string(mid)};
    e.Reset();
    if (store) {
        // The next number is worked out within the insert: an empty collection gives NULL, which
        // coalesce turns into 0, so the first entry gets 1, and after 1, 2 and 5 comes 6. Gaps
        // left by removals do no harm, because only the order counts. A row skipped by OR IGNORE
        // leaves the existing entry with its old place.
        auto& ins = db->Prepare(
            "INSERT OR IGNORE INTO material_store(customer_id, material_id, seq) VALUES(?1, "
            "?2, "
            "(SELECT coalesce(max(seq), 0) + 1 FROM material_store WHERE customer_id = ?1))");
        ins.Bind(1, customer).Bind(2, mid);
        ins.Run();
    } else {
        auto& del =
            db->Prepare("DELETE FROM material_store WHERE customer_id = ? AND material_id = ?");
        // A pair that is not in the table deletes no row and raises no error.
        del.Bind(1, customer).Bind(2, mid);
        del.Run();
    }
    return Envelope(store ? "materials-store" : "materials-unstore", 200,
                    store ? "收藏成功" : "取消收藏成功");
}

json MaterialsStores(Service& service, ApiContext& ctx) {
    const int customer = ctx.RequireCustomer("cid");
    const int one = ctx.NeedId("OneclassId", true);
    const std::vector<int> sent = ctx.NeedIdList("Filterproducts");
    auto db = service.pool->Acquire();
    // The stored filter applies to the collection too, so an entry can be missing from the list
    // while it is still in the table.
    const Filters stored = CustomerFilters(*db, customer);
    // The oldest entry comes first. As in the material search, 0 or an empty list switches a
    // condition off, and the stored and sent filters must both accept a material.
    auto& q = db->Prepare(std::string("SELECT ") + kMaterialColumns +
                          " FROM material_store s0 JOIN material m ON m.id = s0.material_id "
                          "WHERE s0.customer_id = ?1"
                          " AND (?2 = 0 OR m.one = ?2) AND (json_array_length(?3) = 0 OR " +
                          ProductFilterSql(3) + ") AND (json_array_length(?4) = 0 OR " +
                          ProductFilterSql(4) + ") ORDER BY s0.seq");
    q.Bind(1, customer).Bind(2, one).Bind(3, IdListJson(stored.products)).Bind(4, IdListJson(sent));
    json list = json::array();
    while (q.Step()) list.push_back(MaterialJson(q));
    json out = Envelope("materials-stores", 200, "");
    out["data"] = std::move(list);
    return out;
}

json ColourStore(Service& service, ApiContext& ctx, bool store) {
    const int customer = ctx.RequireCustomer("CustomerID");
    // The name of the id field depends on the direction: AtlaId for storing, ColourAtlaId for
    // removing.
    const int card = ctx.NeedId(store ? "AtlaId" : "ColourAtlaId");
    auto db = service.pool->Acquire();
    auto& e = db->Prepare("SELECT 1 FROM colour_card WHERE id = ?");
    e.Bind(1, card);
    if (!e.Step()) throw ApiError{404, "no colour card " + std::to_string(card)};
    e.Reset();
    if (store) {
        // Numbers entries as MaterialsStore does, but in a table of its own, so the two
        // collections count independently.
        auto& ins = db->Prepare(
            "INSERT OR IGNORE INTO colour_store(customer_id, card_id, seq) VALUES(?1, ?2, "
            "(SELECT coalesce(max(seq), 0) + 1 FROM colour_store WHERE customer_id = ?1))");
        ins.Bind(1, customer).Bind(2, card);
        ins.Run();
    } else {
        auto& del = db->Prepare("DELETE FROM colour_store WHERE customer_id = ? AND card_id = ?");
        del.Bind(1, customer).Bind(2, card);
        del.Run();
    }
    return Envelope(store ? "ColourAtla-store" : "ColourAtla-unstore", 200,
                    store ? "收藏成功" : "取消收藏成功");
}

json ColorcardCollectionList(Service& service, ApiContext& ctx) {
    // Called for its check alone. Once it has passed, ctx.customer is the customer named by UserID
    // and can be used below.
    ctx.RequireCustomer("UserID");
    // Keeps the word null apart from 0: null gives no value, while 0 and an empty field give 0.
    // The word must be tested first, because NeedId would refuse it as not an integer.
    auto nullOrId = [&ctx](const char* name) -> std::optional<int> {
        if (ctx.Need(name) == "null") return std::nullopt;
        return ctx.NeedId(name, true);
    };
    const auto type = nullOrId("ColourAtlaTypeID");
    const auto two = nullOrId("ColourAtlaTwoType");
    const std::vector<int> sent = ctx.NeedIdList("Filtercolouratla");
    auto db = service.pool->Acquire();
    return {{"data", ColourCards(*db, ctx.customer, type, two, sent, true)}};
}

}  // namespace

void AddCollectionEndpoints(Routes& routes, Service& service) {
    // Takes a Handler, not a plain function pointer, because some of the routes have to carry the
    // store flag along with the service.
    auto add = [&](const char* method, const char* name, Handler h) {
        routes["/api/service/" + std::string(name)] = Route{method, true, std::move(h)};
    };
    // The handlers copy this pointer, so the service must live as long as the routing table.
    Service* s = &service;
    add("POST", "materials-store", [s](ApiContext& c) { return MaterialsStore(*s, c, true); });
    add("POST", "materials-unstore", [s](ApiContext& c) { return MaterialsStore(*s, c, false); });
    add("POST", "materials-stores", [s](ApiContext& c) { return MaterialsStores(*s, c); });
    add("POST", "ColourAtla-store", [s](ApiContext& c) { return ColourStore(*s, c, true); });
    add("POST", "ColourAtla-unstore", [s](ApiContext& c) { return ColourStore(*s, c, false); });
    add("GET", "ColorcardCollection-List",
        [s](ApiContext& c) { return ColorcardCollectionList(*s, c); });
}

}  // namespace catalog_demo
