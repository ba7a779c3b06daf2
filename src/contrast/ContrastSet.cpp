/*
 * Adds, removes and reads materials directly in JsonData's shared map, so the class holds no
 * entries of its own. Changes run in a fixed order: edit the map, set the counter from its size,
 * then raise the events, so handlers find both already up to date. Toggle builds on Remove and
 * Add, while Clear and a change of kind share TakeAll.
 */
#include "contrast/ContrastSet.h"

#include <utility>

#include "browse/NotificationHubs.h"

namespace contrast {

namespace {

enum class Kind { Unknown, Pattern, Sample };

// A null material is Unknown, while a material whose PatternNumber is unset or empty counts as a
// Sample.
Kind KindOf(const std::shared_ptr<JsonData::MaterialModel>& material) {
    if (!material) return Kind::Unknown;
    return material->PatternNumber && !material->PatternNumber->empty() ? Kind::Pattern
                                                                        : Kind::Sample;
}

std::shared_ptr<JsonData::MaterialModel> CachedMaterial(const std::string& key) {
    const auto found = JsonData::cacheData.find(key);
    return found == JsonData::cacheData.end() ? nullptr : found->second;
}

// Keeps the counter equal to the entries, whatever wrote it last.
void SyncCount() {
    JsonData::stepCount = static_cast<std::int32_t>(JsonData::contrastTexture.size());
}

// Empties the set and returns the keys it held, in order.
std::vector<std::string> TakeAll() {
    std::vector<std::string> keys = ContrastSet::Keys();
    JsonData::contrastTexture.clear();
    SyncCount();
    return keys;
}

}  // namespace

ContrastSet::AddResult ContrastSet::Add(const std::string& key,
                                        std::shared_ptr<host::Picture> picture) {
    if (Contains(key)) return AddResult::AlreadyIn;
    auto material = CachedMaterial(key);
    std::vector<std::string> left;
    const Kind kind = KindOf(material);
    // An Unknown material never empties the set, and Unknown entries are passed over in the
    // comparison, but they still take up a slot.
    if (kind != Kind::Unknown) {
        for (const auto& [existingKey, entry] : JsonData::contrastTexture) {
            const Kind existing = KindOf(entry.mt);
            if (existing != Kind::Unknown && existing != kind) {
                // TakeAll clears the map this loop is walking, so the break must follow at once:
                // the iterator and both bindings are dead by then.
                left = TakeAll();
                break;
            }
        }
    }
    // Must come after the change of kind: with two patterns held, adding a sample has just cut the
    // count from 2 to 0, so it is accepted. A refusal therefore never follows an emptying, and no
    // departures go unannounced here.
    if (Count() >= kCapacity) {
        SyncCount();
        return AddResult::Full;
    }
    JsonData::contrastTexture.emplace(
        key, JsonData::ContrastData{std::move(material), std::move(picture)});
    SyncCount();
    Announce(left, key);
    return AddResult::Added;
}

bool ContrastSet::Remove(const std::string& key) {
    if (!JsonData::contrastTexture.erase(key)) return false;
    SyncCount();
    Announce({key}, {});
    return true;
}

ContrastSet::ToggleResult ContrastSet::Toggle(const std::string& key,
                                              std::shared_ptr<host::Picture> picture) {
    if (Remove(key)) return ToggleResult::Removed;
    // Remove has just found no such key, so Add cannot answer AlreadyIn and anything but Full
    // means Added.
    return Add(key, std::move(picture)) == AddResult::Full ? ToggleResult::Full
                                                           : ToggleResult::Added;
}

void ContrastSet::Clear() {
    // Clearing an empty set still corrects the counter but raises no events.
    const bool hadEntries = !JsonData::contrastTexture.empty();
    std::vector<std::string> left = TakeAll();
    if (hadEntries) Announce(left, {});
}

bool ContrastSet::EnterSection(JsonData::MathType section) {
    // The keys have to be copied first, since they can no longer be read from the map once the
    // section change has dropped the entries.
    std::vector<std::string> before = Keys();
    if (!JsonData::EnterSection(section)) return false;
    SyncCount();
    if (!before.empty()) Announce(before, {});
    return true;
}

bool ContrastSet::Contains(const std::string& key) {
    return JsonData::contrastTexture.contains(key);
}

int ContrastSet::Count() {
    return static_cast<int>(JsonData::contrastTexture.size());
}

// Counts entries from the front until the key matches, so removing the first entry moves the
// second from slot 1 to 0.
int ContrastSet::SlotOf(const std::string& key) {
    int slot = 0;
    for (const auto& entry : JsonData::contrastTexture) {
        if (entry.first == key) return slot;
        ++slot;
    }
    return -1;
}

std::vector<std::string> ContrastSet::Keys() {
    std::vector<std::string> keys;
    keys.reserve(JsonData::contrastTexture.size());
    for (const auto& entry : JsonData::contrastTexture) keys.push_back(entry.first);
    return keys;
}

// An empty `entered` means nothing came in. When sample S replaces patterns A and B, the order is
// A left, B left, S added, then the two general events once each.
void ContrastSet::Announce(const std::vector<std::string>& left, const std::string& entered) {
    for (const std::string& key : left) PhoneEvent::phoneContrastState.Raise(key);
    if (!entered.empty()) PhoneEvent::phoneAddContrastState.Raise(entered);
    PhoneEvent::phoneUpdateContrastState.Raise();
    changed.Raise();
}

}  // namespace contrast
