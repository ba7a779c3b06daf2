#include "download/DownloadRegistration.h"

#include <mutex>

#include "download/DownLoadManager.h"
#include "download/DownLoadUtil.h"
#include "host/Registration.h"

namespace download {

void RegisterDownloadComponents() {
    static std::once_flag once;
    std::call_once(once, [] {
        host::RegisterComponent<DownLoadManager>("DownLoadManager", [](auto& t) {
            t.Add("tempLoading", &DownLoadManager::tempLoading);
        });
        host::RegisterComponent<DownLoadUtil>("DownLoadUtil");
    });
}

}  // namespace download
