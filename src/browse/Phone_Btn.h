#pragma once
// The section button of the phone layout: a section menu that adds nothing of its own.
#include "browse/NoteTask.h"

class Phone_Btn : public NoteTask {};

namespace browse {
void RegisterPhone_Btn();
}
