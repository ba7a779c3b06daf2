#pragma once
// What a leaf tap of the category menu asks of screens that belong to other parts of the
// program: the collections view opens its first list (root 57), and the phone back control
// forgets its page (root 59). Those screens subscribe while they are shown; with no
// subscriber a raise does nothing.
#include "host/Event.h"

struct LeafActions {
    static inline host::Event<> openCollections;
    static inline host::Event<> clearPageState;
};
