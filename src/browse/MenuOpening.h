#pragma once
// Which opening of which section menu a request belongs to. A menu counts its openings (and
// closings); an answer or a picture that comes back for an opening that is over is dropped,
// so it never draws into a menu the user has left or into another section.
#include <cstdint>

#include "host/Object.h"

class NoteTask;

struct MenuOpening {
    host::Ref<NoteTask> menu;
    std::uint64_t number = 0;

    // No menu asked (a tile that no menu placed).
    bool Unbound() const { return number == 0; }
    // The menu still lives and is in the same opening.
    bool Lasts() const;
    // The same, and the menu is one of the open menus.
    bool Current() const;
};
