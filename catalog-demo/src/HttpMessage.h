// One HTTP request as the handlers see it, and the answer they fill in.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace catalog_demo {

struct HttpRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string path;    // the path, percent-decoded (malformed escapes are kept as sent)
    std::string query;   // the raw text after '?', empty when there is none
    std::vector<std::pair<std::string, std::string>> headers;  // as sent
    std::string body;
    std::string clientAddress;  // the peer's numeric address

    // The first header of that name (ASCII letter case ignored); empty when there is none.
    std::string Header(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::shared_ptr<const std::string> body;  // none: an empty body
    size_t offset = 0;                        // the part of `body` that is sent
    size_t length = 0;
    // Announces `length` bytes but sends only this many, then closes (a cut-off answer).
    size_t sendOnly = static_cast<size_t>(-1);
    bool drop = false;  // close the connection without an answer

    void SetHeader(const std::string& name, const std::string& value);
    std::string Header(std::string_view name) const;
    void SetBody(std::string text, const std::string& type);
    void SetBody(std::shared_ptr<const std::string> data, const std::string& type);
};

// The reason phrase of a status code ("Not Found").
const char* ReasonPhrase(int status);

}  // namespace catalog_demo
