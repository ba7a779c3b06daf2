#include "app/Wiring.h"

#include "app/AppComponents.h"
#include "browse/NoteManager.h"
#include "host/Registration.h"
#include "shell/ShellRegistration.h"
#if VINTORELK_APP_HAS_SERVICE
#include "service/ServiceRegistration.h"
#endif
#if VINTORELK_APP_HAS_DOWNLOAD
#include "download/DownloadRegistration.h"
#endif
#if VINTORELK_APP_HAS_ACCOUNT_SCREENS
#include "account/AccountRegistration.h"
#endif
#if VINTORELK_APP_HAS_BROWSE_SCREENS
#include "browse/Phone_MainWindow.h"
#endif

namespace app {

void RegisterComponents() {
    host::RegisterBuiltinComponents();
    shell::RegisterShellComponents();
    browse::RegisterBrowseModule();
#if VINTORELK_APP_HAS_SERVICE
    RegisterServiceComponents();
#endif
#if VINTORELK_APP_HAS_DOWNLOAD
    download::RegisterDownloadComponents();
#endif
#if VINTORELK_APP_HAS_ACCOUNT_SCREENS
    account::RegisterAccountComponents();
#endif
#if VINTORELK_APP_HAS_BROWSE_SCREENS
    browse::RegisterBrowseComponents();
#endif
    RegisterAppComponents();
}

bool SetServiceAddress(const std::string& url) {
#if VINTORELK_APP_HAS_SERVICE
    return NetWork::SetDefaultBaseAddress(url);
#else
    (void)url;
    return true;
#endif
}

}  // namespace app
