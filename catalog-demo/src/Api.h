// What every endpoint of /api/service/ shares: the request after authorisation, its field
// checks, the status members of an answer, and the routing table the endpoint files fill.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "Database.h"
#include "Form.h"
#include "HttpMessage.h"
#include "SessionStore.h"
#include "catalog_demo/Server.h"

namespace catalog_demo {

using nlohmann::json;

// Ends a request with an error answer of this status.
struct ApiError {
    int status;
    std::string message;
};

// One API request, after its token has been checked.
struct ApiContext {
    const HttpRequest& request;
    Fields fields;
    std::string token;
    int customer = 0;  // the customer bound to the token (0: nobody signed in)
    std::string service;

    const std::string& Need(const char* name) const;
    int NeedInt(const char* name, bool emptyIsZero = false) const;
    int NeedId(const char* name, bool emptyIsZero = false) const;  // not negative
    std::vector<int> NeedIdList(const char* name) const;
    // A customer named by a query: empty or 0 names nobody; any other must be the signed-in one.
    void CheckNamedCustomer(const char* name) const;
    // A customer an update acts for: must be the signed-in one.
    int RequireCustomer(const char* name) const;
};

// The state the endpoints share.
struct Service {
    explicit Service(const Options& o);
    const Options& options;
    std::unique_ptr<ConnectionPool> pool;
    SessionStore sessions;
    std::once_flag dummyHashOnce;
    std::string dummyHash;  // verified against for unknown login names
};

using Handler = std::function<json(ApiContext&)>;
struct Route {
    std::string method;
    bool auth;  // needs a live bearer token
    Handler handler;
};
using Routes = std::unordered_map<std::string, Route>;  // by full path

// The status members: ServiceName, ResponseStatus, ResponseStatusText, ResponseMessage.
json Envelope(const std::string& service, int status, const std::string& message);
// JSON text as the service sends it (bytes that are not UTF-8 replaced).
std::string JsonText(const json& body);

void AddAccountEndpoints(Routes& routes, Service& service);
void AddCatalogueEndpoints(Routes& routes, Service& service);
void AddCollectionEndpoints(Routes& routes, Service& service);

}  // namespace catalog_demo
