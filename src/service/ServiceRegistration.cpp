/*
 * Makes NetWork known by name to the component registry, after the host's builtin components, and
 * ties text keys to its member pointers.
 */
#include "service/ServiceRegistration.h"

#include <mutex>

#include "host/Registration.h"
#include "shell/ShellRegistration.h"

void RegisterServiceComponents() {
    static std::once_flag once;
    // A repeated call returns without registering again, and a concurrent one waits until the
    // first has finished.
    std::call_once(once, [] {
        host::RegisterBuiltinComponents();
        host::RegisterComponent<NetWork>("NetWork", [](auto& t) {
            shell::DescribeSingleton(t);
            t.Add("loginUI", &NetWork::loginUI)
                .Add("loginLog", &NetWork::loginLog)
                .Add("errorUI", &NetWork::errorUI)
                .Add("loading", &NetWork::loading)
                .Add("errorObj", &NetWork::errorObj)
                .Add("freshBtn", &NetWork::freshBtn)
                .Add("cloaseErrorBtn", &NetWork::cloaseErrorBtn)
                .Add("inLoading", &NetWork::inLoading)
                .Add("cancelLoadingBtn", &NetWork::cancelLoadingBtn);
        });
    });
}
