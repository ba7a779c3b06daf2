#pragma once
// The catalogue browsing module that the module manager holds. It keeps the open section menus
// (in practice at most one), closes the others when one opens, and routes every leaf answer of
// the category menu to the open menu. It implements the start hook only; the menus reach it
// through ModuleManager::GetModule<NoteManager>().
#include <memory>
#include <vector>

#include "browse/MenuOpening.h"
#include "host/Object.h"
#include "service/JsonData.h"
#include "shell/ModuleManager.h"
#include "shell/Modules.h"

class NoteTask;

class NoteManager : public AModuleBaseOf<NoteManager>, public IStart {
  public:
    template <class R>
    using Answer = std::shared_ptr<R>;

    // The open section menus, in the order they opened.
    std::vector<host::Ref<NoteTask>> tasks;

    void OnStart() override {}

    // The module of the running module manager, or none.
    static NoteManager* Get() { return ModuleManager::GetModule<NoteManager>(); }

    // Appends `task` unless it is there already.
    void AddNoteTask(NoteTask* task);
    // Removes `task` if it is there.
    void RemoveNoteTask(NoteTask* task);
    bool HasNoteTask(const NoteTask* task) const;
    // Closes every open menu but `task` (none: every menu). Walks a copy of the list, since a
    // menu that closes leaves it.
    void HideDrop(NoteTask* task);

    // Leaf answers. With `asker`, the answer goes to the menu of that opening only, and only
    // while that opening lasts; otherwise to every open menu in list order.
    void ActivateNoteTask(const Answer<JsonData::MaterialcategoryBookModelData>& answer,
                          const MenuOpening* asker = nullptr);
    void ActivateNoteTaskYangPin(const Answer<JsonData::ThreeData>& answer,
                                 const MenuOpening* asker = nullptr);
    void ActivateNoteTaskColorCard(const Answer<JsonData::ColorList>& answer,
                                   const MenuOpening* asker = nullptr);

  private:
    // The menus an answer goes to.
    std::vector<host::Ref<NoteTask>> Receivers(const MenuOpening* asker) const;
};

namespace browse {
// Makes the module manager's list the one NoteManager, and registers the browsing components.
void RegisterBrowseModule();
}  // namespace browse
