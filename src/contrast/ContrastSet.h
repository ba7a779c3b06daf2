#pragma once
// The contrast set: the session's selection of at most two materials of one kind, kept in
// JsonData::contrastTexture (key: the material's list-picture address, JsonData::IP + ImgUrl)
// with its counter JsonData::stepCount. Every screen that adds to or removes from the set goes
// through here, so the rules hold wherever the user picks:
//
// - at most two entries; an add that finds two others is refused and says so (Full);
// - stepCount always equals the number of entries;
// - all entries are of one kind (patterns: the material has a PatternNumber; samples: it has
//   none): an add of the other kind starts a new set, and entering the other catalogue section
//   empties the set (JsonData::EnterSection);
// - comparing needs two entries.
//
// Every change is announced: PhoneEvent::phoneAddContrastState(key) for an entry that came
// in, PhoneEvent::phoneContrastState(key) for each entry that left, then
// PhoneEvent::phoneUpdateContrastState and ContrastSet::changed. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "host/Event.h"
#include "host/Picture.h"
#include "service/JsonData.h"

namespace contrast {

class ContrastSet {
  public:
    static constexpr int kCapacity = 2;

    enum class AddResult {
        Added,      // the key is now in the set
        AlreadyIn,  // it was there already; nothing changed
        Full,       // two other materials are in the set; nothing changed
    };

    // Adds `key` with `picture` and the material JsonData::cacheData holds under the key (none
    // when it holds none). A material of the other kind than the entries empties the set
    // first.
    static AddResult Add(const std::string& key, std::shared_ptr<host::Picture> picture);
    // Removes the entry under `key`; false when there was none.
    static bool Remove(const std::string& key);
    enum class ToggleResult { Added, Removed, Full };
    // Removes `key` when present, else adds it (Full: refused, nothing changed).
    static ToggleResult Toggle(const std::string& key, std::shared_ptr<host::Picture> picture);
    // Empties the set.
    static void Clear();
    // JsonData::EnterSection with the announcement of the entries it dropped; returns whether
    // the set was emptied.
    static bool EnterSection(JsonData::MathType section);

    static bool Contains(const std::string& key);
    static int Count();
    static bool IsFull() { return Count() >= kCapacity; }
    // Comparing needs two entries.
    static bool CanCompare() { return Count() >= kCapacity; }
    // 0 or 1: the entry's place in the order added; -1 when absent.
    static int SlotOf(const std::string& key);
    // The keys in the order added.
    static std::vector<std::string> Keys();

    // Raised after every change of the set.
    static inline host::Event<> changed;

  private:
    static void Announce(const std::vector<std::string>& left, const std::string& entered);
};

}  // namespace contrast
