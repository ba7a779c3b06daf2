/*
 * Turns an HttpRequest into a configured curl easy handle, collects the answer through two
 * callbacks and builds the HttpResponse from curl's result. Prepare comes first; the caller then
 * performs the handle, asks FollowRedirect after each run and performs again while it returns
 * true. Finish comes last, since it moves the collected response out. The callbacks share state:
 * the status OnHeader parses decides whether OnBody delivers or drops the bytes that follow. Curl
 * holds `this` and pointers into the object, so it must stay in place while the handle is in use.
 */
#include "platform/HttpTransfer.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <mutex>

namespace platform::http_detail {
namespace {

long Milliseconds(double seconds) {
    if (!(seconds > 0)) return 0;
    const double ms = std::ceil(seconds * 1000.0);
    return ms >= static_cast<double>(LONG_MAX) ? LONG_MAX : static_cast<long>(ms);
}

// The explicit length 3 makes the NUL part of the set; as a plain C string the literal would end
// before it.
bool HasLineBreakOrNul(const std::string& text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

// Refuses blanks, control characters, the colon and non-ASCII bytes. Where char is signed, bytes
// from 0x80 up are negative and fail the first comparison instead of the second.
bool IsToken(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (c <= 0x20 || c >= 0x7F || c == ':') return false;
    return true;
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// Scheme, host and port of an absolute address (default ports filled in), lower case; empty
// when it does not parse.
std::string OriginOf(const std::string& url) {
    CURLU* parsed = curl_url();
    if (!parsed) return {};
    std::string origin;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            origin = std::string(scheme) + "://" + host + ":" + port;
            for (char& c : origin)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        // A part that was not fetched is still null, which curl_free accepts, so one clean-up
        // serves success and failure.
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(parsed);
    return origin;
}

// Takes in 3xx codes that name no target, such as 304; FollowRedirect sorts those out by asking
// curl for an address.
bool IsRedirect(int status) {
    return status >= 300 && status < 400;
}

}  // namespace

// Threads that arrive during the first call wait in call_once until the set-up has finished, so
// none creates a handle too early.
void EnsureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Transfer::Transfer(HttpRequest request) : request_(std::move(request)) {}

// The handle goes first because it still points to the header list; curl does not copy that list.
Transfer::~Transfer() {
    if (easy_) curl_easy_cleanup(easy_);
    if (headerList_) curl_slist_free_all(headerList_);
}

// Builds headerList_ in request order and stops at the first header it refuses. The error text
// names the header at most, never its value.
bool Transfer::AddHeaders() {
    for (const HttpHeader& header : request_.headers) {
        // A line break in a header would let the value forge further headers or requests.
        if (!IsToken(header.name) || HasLineBreakOrNul(header.value)) {
            prepareError_ = IsToken(header.name) ? "invalid value of request header " + header.name
                                                 : std::string("invalid request header name");
            return false;
        }
        // "Name;" is curl's way to send a header with an empty value ("Name:" would drop it).
        const std::string line =
            header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
        // On failure the append returns null and leaves the old list intact, so headerList_
        // changes only on success and the destructor can still free it.
        curl_slist* grown = curl_slist_append(headerList_, line.c_str());
        if (!grown) {
            prepareError_ = "out of memory";
            return false;
        }
        headerList_ = grown;
    }
    // No "Expect: 100-continue" round trip before a larger body.
    if (curl_slist* grown = curl_slist_append(headerList_, "Expect:")) headerList_ = grown;
    return true;
}

// On false, prepareError_ holds the reason and easy_ may be null, which is why Finish looks at
// prepareError_ before it touches the handle.
bool Transfer::Prepare() {
    EnsureCurlInitialised();
    easy_ = curl_easy_init();
    if (!easy_) {
        prepareError_ = "could not create a transfer";
        return false;
    }
    if (!AddHeaders()) return false;
    CURL* e = easy_;
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer_);
    // Keeps curl from using signals to time out name lookups, which does not work with transfers
    // on several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(e, CURLOPT_URL, request_.url.c_str());
    // Addresses come from service answers: nothing but HTTP(S). curl follows no redirect by
    // itself: FollowRedirect applies the request's policy.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList_);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Milliseconds(request_.timeoutSeconds));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(request_.connectTimeoutSeconds));
    // Lets curl refuse an answer whose stated length is already too large; OnBody counts the bytes
    // for answers that state none.
    if (request_.maxResponseBytes > 0)
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(request_.maxResponseBytes));

    const std::string& method = request_.method;
    if (method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        // POSTFIELDS keeps only the pointer, so the body is read from request_ during the
        // transfer. The explicit size lets it contain NUL bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request_.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request_.body.size()));
        if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    return true;
}

// Goes by the status line received last, so it already works while the body is arriving, before
// curl reports a result.
bool Transfer::RedirectPending() const {
    return request_.redirects == Redirects::SameOrigin && IsRedirect(liveStatus_);
}

// Returning less than n makes curl stop with a write error; overLimit_ and aborted_ record the
// cause so that Finish can name it.
std::size_t Transfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const std::size_t n = size * count;
    // Counted before the redirect test, so a dropped redirect body is held to the limit too. A
    // body of exactly maxResponseBytes passes.
    t.received_ += n;
    if (t.request_.maxResponseBytes > 0 && t.received_ > t.request_.maxResponseBytes) {
        t.overLimit_ = true;
        return 0;
    }
    // The body of a redirect that may be followed is nobody's: it never reaches the receiver.
    if (t.RedirectPending()) return n;
    if (t.request_.onData) {
        if (!t.request_.onData(data, n)) {
            t.aborted_ = true;
            return 0;
        }
    } else {
        t.response_.body.append(data, n);
    }
    return n;
}

// Curl passes one complete header line per call. Lines with neither a status nor a colon, such as
// the blank one that ends the headers, are skipped.
std::size_t Transfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto& response = static_cast<Transfer*>(self)->response_;
    const std::size_t n = size * count;
    const std::string_view line(data, n);
    if (line.substr(0, 5) == "HTTP/") {
        // A new answer (an interim 1xx before the final one): only the last one counts.
        response.statusLine = Trim(line);
        response.headers.clear();
        const auto space = response.statusLine.find(' ');
        // Stays 0 when no number follows the first space; parsing stops at the first non-digit, so
        // "HTTP/1.1 404 Not Found" gives 404.
        int status = 0;
        if (space != std::string::npos)
            std::from_chars(response.statusLine.data() + space + 1,
                            response.statusLine.data() + response.statusLine.size(), status);
        static_cast<Transfer*>(self)->liveStatus_ = status;
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        response.headers.push_back({Trim(line.substr(0, colon)), Trim(line.substr(colon + 1))});
    }
    return n;
}

bool Transfer::FollowRedirect(CURLcode code) {
    if (code != CURLE_OK || !prepareError_.empty() || !RedirectPending()) return false;
    char* target = nullptr;
    // With FOLLOWLOCATION off, curl reports here where it would have gone, with a relative
    // Location already made absolute.
    if (curl_easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &target) != CURLE_OK || !target)
        return false;  // a 3xx without a Location: that answer is the answer
    const std::string next = target;
    const std::string origin = OriginOf(request_.url);
    // An address that does not parse has an empty origin, and two empty ones must not count as
    // equal.
    if (origin.empty() || OriginOf(next) != origin) {
        refused_ = "redirect to another address not followed";
        return false;
    }
    // Ten redirects are followed; the eleventh finds redirects_ at 10 and is refused.
    if (redirects_ >= kMaxRedirects) {
        refused_ = "more than " + std::to_string(kMaxRedirects) + " redirects";
        return false;
    }
    ++redirects_;
    // 303, and 301/302 after a POST, turn the request into a GET (as browsers do).
    const long status = liveStatus_;
    if (request_.method != "GET" && request_.method != "HEAD" &&
        (status == 303 || status == 301 || status == 302)) {
        request_.method = "GET";
        curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    }
    location_ = next;
    curl_easy_setopt(easy_, CURLOPT_URL, location_.c_str());
    // Nothing of the redirect answer may mix with the next one. redirects_ is kept, so its limit
    // holds over the whole chain.
    response_ = HttpResponse();
    received_ = 0;
    liveStatus_ = 0;
    return true;
}

HttpResponse Transfer::Finish(CURLcode code) {
    HttpResponse response = std::move(response_);
    if (!prepareError_.empty()) {
        response.errorText = prepareError_;
        return response;
    }
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    // Filled in on failure too: a transfer cut off in its body can show 200 here while transportOk
    // stays false.
    response.status = static_cast<int>(status);
    if (code == CURLE_OK) {
        response.transportOk = true;
        if (status < 200 || status >= 300) {
            response.errorText = response.statusLine.empty() ? "HTTP " + std::to_string(status)
                                                             : response.statusLine;
            if (!refused_.empty()) response.errorText += " (" + refused_ + ")";
        }
        return response;
    }
    // A partial body must not pass for an answer; the headers and status line received so far are
    // kept.
    response.body.clear();
    // The flags are tested before errorBuffer_, because curl sees a stop from OnBody only as a
    // general write error.
    if (overLimit_ || code == CURLE_FILESIZE_EXCEEDED)
        response.errorText = "answer larger than the limit of " +
                             std::to_string(request_.maxResponseBytes) + " bytes";
    else if (aborted_)
        response.errorText = "transfer aborted by the receiver";
    else if (errorBuffer_[0] != '\0')
        response.errorText = errorBuffer_;
    else
        response.errorText = curl_easy_strerror(code);
    return response;
}

}  // namespace platform::http_detail
