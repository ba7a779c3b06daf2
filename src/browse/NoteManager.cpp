/*
 * Keeps the list of open section menus and decides which of them receive an answer. A request
 * carries a MenuOpening, the menu plus its opening number at the time of asking; when the answer
 * returns, Receivers compares that number with the menu's present one and yields one menu, none,
 * or the whole list.
 */
#include "browse/NoteManager.h"

#include <algorithm>

#include "browse/NoteTask.h"

bool MenuOpening::Lasts() const {
    const NoteTask* task = menu.Get();
    // Opening 3 no longer lasts once the menu closes, since closing moves the number to 4.
    return task && number != 0 && task->opening() == number;
}

bool MenuOpening::Current() const {
    const NoteManager* manager = NoteManager::Get();
    return Lasts() && manager && manager->HasNoteTask(menu.Get());
}

void NoteManager::AddNoteTask(NoteTask* task) {
    if (!task || HasNoteTask(task)) return;
    tasks.emplace_back(task);
}

void NoteManager::RemoveNoteTask(NoteTask* task) {
    // References to menus that no longer exist are swept out in the same pass.
    std::erase_if(tasks, [task](const host::Ref<NoteTask>& t) { return !t || t.Get() == task; });
}

bool NoteManager::HasNoteTask(const NoteTask* task) const {
    return task && std::any_of(tasks.begin(), tasks.end(),
                               [task](const host::Ref<NoteTask>& t) { return t.Get() == task; });
}

void NoteManager::HideDrop(NoteTask* task) {
    const std::vector<host::Ref<NoteTask>> open = tasks;
    for (const host::Ref<NoteTask>& t : open)
        if (NoteTask* menu = t.Get(); menu && menu != task) menu->HideDrop();
}

// Returns a copy, so a menu that enters or leaves the list while handling its answer does not
// disturb the caller's loop.
std::vector<host::Ref<NoteTask>> NoteManager::Receivers(const MenuOpening* asker) const {
    if (!asker || asker->Unbound()) return tasks;
    if (!asker->Current()) return {};
    return {asker->menu};
}

void NoteManager::ActivateNoteTask(const Answer<JsonData::MaterialcategoryBookModelData>& answer,
                                   const MenuOpening* asker) {
    for (const host::Ref<NoteTask>& t : Receivers(asker))
        if (NoteTask* menu = t.Get()) menu->FreshScorllImageLingYu(answer);
}

void NoteManager::ActivateNoteTaskYangPin(const Answer<JsonData::ThreeData>& answer,
                                          const MenuOpening* asker) {
    for (const host::Ref<NoteTask>& t : Receivers(asker))
        if (NoteTask* menu = t.Get()) menu->FreshScorllImageYangPin(answer);
}

void NoteManager::ActivateNoteTaskColorCard(const Answer<JsonData::ColorList>& answer,
                                            const MenuOpening* asker) {
    for (const host::Ref<NoteTask>& t : Receivers(asker))
        if (NoteTask* menu = t.Get()) menu->FreshScorllImageColorCard(answer);
}
