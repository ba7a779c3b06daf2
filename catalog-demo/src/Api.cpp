/*
 * Reads and checks request fields for the endpoint handlers and builds the common parts of their
 * answers. The readers build on one another: Need finds the text, NeedInt parses it, NeedId
 * refuses negatives, and the customer checks compare the id with the one bound to the token. A
 * failed check throws ApiError, so handlers need no error branches for it.
 */
#include "Api.h"

namespace catalog_demo {

const std::string& ApiContext::Need(const char* name) const {
    // An empty field counts as present. The returned reference points into fields, so it lasts
    // only while that map is left unchanged.
    auto it = fields.find(name);
    if (it == fields.end()) throw ApiError{400, std::string("missing field ") + name};
    return it->second;
}

int ApiContext::NeedInt(const char* name, bool emptyIsZero) const {
    const std::string& v = Need(name);
    if (v.empty() && emptyIsZero) return 0;
    auto n = ParseInt(v);
    if (!n) throw ApiError{400, std::string("field ") + name + " is not an integer"};
    return *n;
}

int ApiContext::NeedId(const char* name, bool emptyIsZero) const {
    const int v = NeedInt(name, emptyIsZero);
    if (v < 0) throw ApiError{400, std::string("field ") + name + " is negative"};
    return v;
}

std::vector<int> ApiContext::NeedIdList(const char* name) const {
    auto ids = ParseIdList(Need(name));
    if (!ids) throw ApiError{400, std::string("field ") + name + " is not a list of ids"};
    return *ids;
}

void ApiContext::CheckNamedCustomer(const char* name) const {
    const int id = NeedId(name, true);
    // With customer 7 signed in, 7, 0 and an empty field pass, and 8 gets 403.
    if (id != 0 && id != customer)
        throw ApiError{403, std::string(name) + " names another customer"};
}

int ApiContext::RequireCustomer(const char* name) const {
    const int id = NeedId(name, true);
    // Without the test for 0, an empty id would equal the 0 of a token with nobody signed in and
    // pass.
    if (customer == 0 || id != customer)
        throw ApiError{403, std::string(name) + " is not the signed-in customer"};
    return id;
}

// Keeps a reference to the options, which must outlive the service. A session limit below 1 is
// raised to 1.
Service::Service(const Options& o)
    : options(o),
      sessions(SessionStore::Limits{std::chrono::seconds(o.accessTokenSeconds),
                                    std::chrono::seconds(o.refreshTokenSeconds),
                                    static_cast<size_t>(std::max(1, o.sessionsPerClient))}) {}

json Envelope(const std::string& service, int status, const std::string& message) {
    return {{"ServiceName", service},
            {"ResponseStatus", status},
            {"ResponseStatusText", ReasonPhrase(status)},
            {"ResponseMessage", message}};
}

std::string JsonText(const json& body) {
    // The default error handler would throw on text that is not valid UTF-8.
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace catalog_demo
