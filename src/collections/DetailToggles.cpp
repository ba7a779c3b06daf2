/*
 * Connects the collect and contrast buttons of both detail browsers to the shared toggles.
 * InstallDetailToggles must run before the hooks lead here; after that both views use the same two
 * functions, with the picture address as key.
 */
#include "collections/DetailToggles.h"

#include "browse/DetailBrowser.h"
#include "collections/CollectToggles.h"
#include "collections/ContrastButton.h"
#include "contrast/ContrastSet.h"
#include "download/DownLoadManager.h"
#include "service/NetWork.h"

namespace collections {

void CollectFromDetail(const std::string& url) {
    // The toggle raises JudgetCollection; the view reads its labels again after the press.
    CollectToggles::ToggleMaterial(url);
}

void ContrastFromDetail(const std::string& url) {
    if (url.empty()) return;
    // The detail view passes only an address, so the picture comes from the download cache;
    // without an entry the material is toggled with a null picture.
    const DownLoadManager::DownCachePtr cached = DownLoadManager::GetDownCache(url);
    const auto result = contrast::ContrastSet::Toggle(url, cached ? cached->tx : nullptr);
    // Results other than Full need no message here, so the panel is left as it is.
    if (result != contrast::ContrastSet::ToggleResult::Full) return;
    if (NetWork* net = NetWork::GetInstance()) {
        if (net->errorUI) net->errorUI->text = ContrastButton::FullText();
        if (net->errorObj) net->errorObj->SetActive(true);
    }
}

void InstallDetailToggles() {
    ImageManagerYangPin::collectToggle = CollectFromDetail;
    ImageManagerYangPin::contrastToggle = ContrastFromDetail;
    ImageManager::collectToggle = CollectFromDetail;
    ImageManager::contrastToggle = ContrastFromDetail;
}

}  // namespace collections
