/*
 * Installs, once per process, a module factory whose every call builds a new list holding one new
 * NoteManager.
 */
#include <mutex>

#include "browse/NoteManager.h"

namespace browse {

void RegisterBrowseModule() {
    static std::once_flag once;
    std::call_once(once, [] {
        ModuleManager::SetModuleFactory([] {
            ModuleManager::ModuleList list;
            list.push_back(std::make_unique<NoteManager>());
            return list;
        });
    });
}

}  // namespace browse
