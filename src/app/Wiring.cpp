#include "app/Wiring.h"

#include "account/AccountRegistration.h"
#include "account/MainWindow.h"
#include "app/AppComponents.h"
#include "browse/DetailBrowser.h"
#include "browse/MenuRegistration.h"
#include "browse/NoteManager.h"
#include "browse/Phone_MainWindow.h"
#include "browse/YangPinControl.h"
#include "collections/CollectionsRegistration.h"
#include "collections/DetailToggles.h"
#include "download/DownloadRegistration.h"
#include "host/Registration.h"
#include "proofing/ProofingRegistration.h"
#include "service/ServiceRegistration.h"
#include "shell/ShellRegistration.h"

namespace app {

void RegisterComponents() {
    host::RegisterBuiltinComponents();
    shell::RegisterShellComponents();
    browse::RegisterBrowseModule();
    RegisterServiceComponents();
    download::RegisterDownloadComponents();
    account::RegisterAccountComponents();
    browse::RegisterBrowseComponents();
    browse::RegisterMenuComponents();
    proofing::RegisterProofingComponents();
    collections::RegisterCollectionsComponents();
    RegisterAppComponents();
    // The home window hands sample pictures to the desktop sample pool.
    MainWindow::addScorllImage = [](DownLoadManager::DownCache& data) {
        if (YangPinControl* pool = YangPinControl::GetInstance()) pool->AddScorllImage(data);
    };
    // A double click on a pattern tile of the home window opens the pattern browser.
    MainWindow::downBigMap = [](const std::string& url) {
        if (ImageManager* patterns = ImageManager::GetInstance()) patterns->DownBigMap(url);
    };
    // The detail views' collect and contrast buttons.
    collections::InstallDetailToggles();
}

bool SetServiceAddress(const std::string& url) {
    return NetWork::SetDefaultBaseAddress(url);
}

}  // namespace app
