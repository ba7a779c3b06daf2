// The records the catalogue and the collections share: materials, categories, colour cards and
// the customer's stored filters, read from the database into the service's JSON members.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Api.h"
#include "Database.h"

namespace catalog_demo {

json TextOrNull(const Statement& s, int column);
// "[3,17]": an id list as JSON text, bound to json_each() in the queries.
std::string IdListJson(const std::vector<int>& ids);

struct Filters {
    std::vector<int> products, category, colour, trend;
};
// The filters stored for a customer (none for customer 0).
Filters CustomerFilters(Connection& db, int customer);

// The columns of a material row for MaterialJson; ?1 is the customer (for isCollect).
extern const char* const kMaterialColumns;
json MaterialJson(const Statement& s);
// Condition on material m for a product filter bound as JSON text at parameter `param`.
std::string ProductFilterSql(int param);

// The children of `parent` visible through both category filters (the roots are not filtered).
json CategoryRows(Connection& db, int parent, const std::vector<int>& stored,
                  const std::vector<int>& sent);
// Colour cards of a type and second type (none: any), for `customer`; collected ones only when
// `collectedOnly`, in the order collected.
json ColourCards(Connection& db, int customer, std::optional<int> type, std::optional<int> twoType,
                 const std::vector<int>& sentFilter, bool collectedOnly);

}  // namespace catalog_demo
