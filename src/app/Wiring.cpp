#include "app/Wiring.h"

#include "account/AccountRegistration.h"
#include "app/AppComponents.h"
#include "browse/MenuRegistration.h"
#include "browse/NoteManager.h"
#include "browse/Phone_MainWindow.h"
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
    RegisterAppComponents();
}

bool SetServiceAddress(const std::string& url) {
    return NetWork::SetDefaultBaseAddress(url);
}

}  // namespace app
