/*
 * Runs one request to its end on the calling thread, performing the same easy handle again for
 * each redirect the policy accepts.
 */
#include "platform/HttpClient.h"
#include "platform/HttpTransfer.h"

namespace platform {

HttpResponse HttpFetch(const HttpRequest& request) {
    http_detail::Transfer transfer(request);
    if (!transfer.Prepare()) return transfer.Finish(CURLE_OK);
    CURLcode code = curl_easy_perform(transfer.easy());
    while (transfer.FollowRedirect(code)) code = curl_easy_perform(transfer.easy());
    return transfer.Finish(code);
}

}  // namespace platform
