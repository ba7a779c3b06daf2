#include "platform/HttpClient.h"
#include "platform/HttpTransfer.h"

namespace platform {

HttpResponse HttpFetch(const HttpRequest& request) {
    http_detail::Transfer transfer(request);
    if (!transfer.Prepare()) return transfer.Finish(CURLE_OK);
    return transfer.Finish(curl_easy_perform(transfer.easy()));
}

}  // namespace platform
