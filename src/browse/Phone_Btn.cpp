/*
 * Registers Phone_Btn with NoteTask's description function, since it has no fields of its own.
 */
#include "browse/Phone_Btn.h"

#include "host/Registration.h"

namespace browse {
void RegisterPhone_Btn() {
    host::RegisterComponent<Phone_Btn>("Phone_Btn", [](auto& t) { DescribeNoteTask(t); });
}
}  // namespace browse
