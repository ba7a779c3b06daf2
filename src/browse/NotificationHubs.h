#pragma once
// The two notification hubs that screens use to tell each other what changed. Static
// multicast events: a component subscribes each time it is shown and unsubscribes each time
// it is hidden; raising with no subscriber does nothing; subscribing twice has no effect.
#include <string>

#include "host/Event.h"

struct PhoneEvent {
    // A phone navigation step happened: collection drop-downs close, search results clear.
    static inline host::Event<> phoneSetState;
    // A result tile was pressed: the other tiles hide their collect and contrast buttons.
    static inline host::Event<> phoneHideBtnState;
    // A material (by picture address) left the contrast set.
    static inline host::Event<const std::string&> phoneContrastState;
    // A material (by picture address) entered the contrast set.
    static inline host::Event<const std::string&> phoneAddContrastState;
    // The contrast set changed elsewhere: open detail browsers refresh their contrast button.
    static inline host::Event<> phoneUpdateContrastState;
};

struct UIEvent {
    // The contrast screen: tiles hide their selection frame / reset their marks.
    static inline host::Event<> NormalChange;
    static inline host::Event<> ContrastInit;
    // A collect mark changed: views that show collect marks refresh.
    static inline host::Event<> JudgetCollection;
    // Language switch.
    static inline host::Event<> ChangeLanguage;
    static inline host::Event<const std::string&> ReadLanguage;
    // A detail view has new texts: text-fitting components re-measure.
    static inline host::Event<> SetTextSize;
    // Declared for the desktop category tree.
    static inline host::Event<> SetTextColor;
    static inline host::Event<> ShowFalstData;
    static inline host::Event<> SetBtnState;
};
