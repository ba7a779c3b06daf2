// A plain HTTP client over libcurl for talking to catalog-demo in tests.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "catalog_demo/Server.h"

namespace demo_test {

struct Response {
    long status = 0;  // 0: no HTTP answer (transport failure)
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string error;                           // curl's error text on a transport failure
    nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
};

struct Request {
    std::string method = "GET";
    std::string target;  // path and query, sent as written
    std::string body;
    std::vector<std::string> headers;
    std::string range;  // "0-99"
    long timeoutMs = 10000;
};

Response Send(const std::string& base, const Request& request);

// Percent-encodes a form value.
std::string Encode(const std::string& value);
std::string Form(const std::vector<std::pair<std::string, std::string>>& fields);

// A client signed to one server: holds a token and, after Login, a customer id.
class Client {
  public:
    explicit Client(const catalog_demo::Server& server) : base_(server.BaseUrl()) {}
    const std::string& base() const { return base_; }
    bool Token(const std::string& clientId = "qoru");
    bool Login(const std::string& name, const std::string& password);
    Response Get(const std::string& path,
                 const std::vector<std::pair<std::string, std::string>>& query = {});
    Response Post(const std::string& path,
                  const std::vector<std::pair<std::string, std::string>>& form);
    Response Raw(Request request);  // adds the common headers
    std::string token;
    std::string refresh;
    int cid = 0;

  private:
    std::string base_;
};

// The form of a material query as the client sends it.
std::vector<std::pair<std::string, std::string>> MaterialQuery(
    int one, int two, int three, int cid, const std::string& word = "", int isres = 0,
    int minprice = 0, int maxprice = 0, int applicationId = 0, const std::string& filter = "");

}  // namespace demo_test
