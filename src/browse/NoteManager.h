#pragma once
// The catalogue browsing module that the module manager holds. It implements the start hook
// only; the category menus reach it through ModuleManager::GetModule<NoteManager>().
#include "shell/ModuleManager.h"
#include "shell/Modules.h"

class NoteManager : public AModuleBaseOf<NoteManager>, public IStart {
  public:
    void OnStart() override {}
};

namespace browse {
// Makes the module manager's list the one NoteManager, and registers the browsing components.
void RegisterBrowseModule();
}  // namespace browse
