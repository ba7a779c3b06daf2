#include "HttpClient.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>

namespace demo_test {

namespace {
size_t WriteBody(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}
size_t WriteHeader(char* data, size_t size, size_t n, void* user) {
    std::string line(data, size * n);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ')) value.erase(value.begin());
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
        (*static_cast<std::map<std::string, std::string>*>(user))[name] = value;
    }
    return size * n;
}
}  // namespace

Response Send(const std::string& base, const Request& request) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Response r;
    CURL* curl = curl_easy_init();
    const std::string url = base + request.target;
    char error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, WriteHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &r.headers);
    if (request.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    } else if (request.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (!request.body.empty()) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body.size()));
        }
    }
    if (!request.range.empty()) curl_easy_setopt(curl, CURLOPT_RANGE, request.range.c_str());
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Expect:");
    for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    } else {
        r.error = error[0] ? error : curl_easy_strerror(rc);
        r.status = 0;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return r;
}

std::string Encode(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string Form(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        if (!out.empty()) out += "&";
        out += Encode(k) + "=" + Encode(v);
    }
    return out;
}

bool Client::Token(const std::string& clientId) {
    Request r;
    r.method = "POST";
    r.target = "/api/service/token";
    r.body = Form({{"grant_type", "client_credentials"}, {"client_id", clientId}});
    r.headers = {"Content-Type: application/x-www-form-urlencoded"};
    Response res = Send(base_, r);
    if (res.status != 200) return false;
    auto j = res.Json();
    token = j.value("access_token", "");
    refresh = j.value("refresh_token", "");
    return !token.empty();
}

bool Client::Login(const std::string& name, const std::string& password) {
    Response res = Post("/api/service/login", {{"LoginName", name}, {"LoginPwd", password}});
    auto j = res.Json();
    if (res.status != 200 || !j.contains("data") || j["data"].is_null()) return false;
    cid = std::stoi(j["data"]["CustomerID"].get<std::string>());
    return true;
}

Response Client::Raw(Request request) {
    request.headers.insert(
        request.headers.begin(),
        {"Content-Type: application/x-www-form-urlencoded", "Postman-Token: " + refresh,
         "Cache-Control: no-cache", "Authorization: Bearer " + token});
    return Send(base_, request);
}

Response Client::Get(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& query) {
    Request r;
    r.target = path;
    if (!query.empty()) r.target += "?" + Form(query);
    return Raw(r);
}

Response Client::Post(const std::string& path,
                      const std::vector<std::pair<std::string, std::string>>& form) {
    Request r;
    r.method = "POST";
    r.target = path;
    r.body = Form(form);
    return Raw(r);
}

std::vector<std::pair<std::string, std::string>> MaterialQuery(int one, int two, int three, int cid,
                                                               const std::string& word, int isres,
                                                               int minprice, int maxprice,
                                                               int applicationId,
                                                               const std::string& filter) {
    auto id = [](int v) { return v == 0 ? std::string() : std::to_string(v); };
    std::vector<std::pair<std::string, std::string>> f = {{"OneclassId", id(one)},
                                                          {"TwoclassId", id(two)},
                                                          {"ThreeclassId", id(three)},
                                                          {"cid", std::to_string(cid)},
                                                          {"word", word},
                                                          {"isres", std::to_string(isres)},
                                                          {"Filterproducts", filter},
                                                          {"minprice", std::to_string(minprice)},
                                                          {"maxprice", std::to_string(maxprice)}};
    if (applicationId != 0) f.emplace_back("ApplicationId", std::to_string(applicationId));
    return f;
}

}  // namespace demo_test
