/*
 * Makes both download components known to the host by name, binds the loading indicator's field
 * and fills the network layer's stop hook, all under a once flag so that repeated calls change
 * nothing.
 */
#include "download/DownloadRegistration.h"

#include <mutex>

#include "download/DownLoadManager.h"
#include "download/DownLoadUtil.h"
#include "host/Registration.h"
#include "service/NetWork.h"

namespace download {

void RegisterDownloadComponents() {
    static std::once_flag once;
    std::call_once(once, [] {
        host::RegisterComponent<DownLoadManager>("DownLoadManager", [](auto& t) {
            t.Add("tempLoading", &DownLoadManager::tempLoading);
        });
        host::RegisterComponent<DownLoadUtil>("DownLoadUtil");
        // The error panel's retry button stops the picture downloads.
        NetWork::stopDownloads = [] { DownLoadManager::TerminationDown(); };
    });
}

}  // namespace download
