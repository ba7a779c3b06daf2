/*
 * Flips a record's collect flag at once, sends the matching request and settles the flag when the
 * answers are in. ToggleMaterial and ToggleColourCard check their input, then hand Send the
 * record's flag, its id and a pair of store and unstore requests. Send counts the requests under
 * way for each record in the map behind PendingToggles; the answer that brings the count to zero
 * compares the flag with the last state the service accepted and corrects it if they differ. Input
 * that fails the checks changes no flag and sends nothing.
 */
#include "collections/CollectToggles.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "browse/NotificationHubs.h"
#include "service/NetWork.h"

namespace collections {

namespace {

// What the service holds for one record while toggles of it are on their way.
struct Pending {
    // The flag before the first open toggle, then the wanted state of each change the service
    // takes; a refused change leaves it as it was.
    bool serviceState = false;
    // Requests sent and not yet answered. The entry is erased when this returns to zero, so the
    // next toggle starts from the flag of that moment.
    int inFlight = 0;
};

std::map<std::string, Pending>& PendingToggles() {
    static std::map<std::string, Pending> pending;
    return pending;
}

// The text is set before the panel is shown. Each part is optional, and without a service client
// the message is dropped.
void ShowInErrorPanel(const std::string& text) {
    NetWork* net = NetWork::GetInstance();
    if (!net) return;
    if (net->errorUI) net->errorUI->text = text;
    if (net->errorObj) net->errorObj->SetActive(true);
}

// The shared part of both toggles: flip the flag now, send, and on a refusal put the flag
// back to the service's state once no later toggle of the record is on its way.
//   `pendingKey` names the record among the toggles on their way;
//   `flag` reads and writes the record's collect flag.
using Start = host::Task (NetWork::*)(std::int32_t, std::int32_t, NetWork::CollectionDone);

void Send(NetWork& net, const std::string& pendingKey, const std::function<bool&()>& flag,
          const std::function<void()>& afterChange, Start store, Start unstore, std::int32_t id) {
    const bool before = flag();
    const bool wanted = !before;
    auto& pending = PendingToggles();
    auto [entry, fresh] = pending.try_emplace(pendingKey);
    // Only the first open toggle may record the flag as the service's state. For a later one the
    // flag already holds an unconfirmed value, and try_emplace has kept the existing entry.
    if (fresh) entry->second.serviceState = before;
    // Counted before the request is created, so the answer finds its entry however soon it comes.
    ++entry->second.inFlight;
    flag() = wanted;
    afterChange();
    // Raised after afterChange, so listeners that read ColorIsCollects see the same state as the
    // flag.
    UIEvent::JudgetCollection.Raise();

    auto done = [pendingKey, flag, afterChange, wanted](const NetWork::CollectionChange& change) {
        auto& all = PendingToggles();
        const auto found = all.find(pendingKey);
        if (found == all.end()) return;  // forgotten (tests)
        Pending& p = found->second;
        --p.inFlight;
        if (change.taken) {
            // Example with a flag that starts false: two clicks want true, then false. If the
            // first is taken, serviceState becomes true and one request is left; if the second is
            // then refused, the count reaches zero with the flag at false, and the flag is set
            // back to true.
            p.serviceState = wanted;
        } else {
            ShowInErrorPanel(CollectToggles::FailureText(wanted, change.message));
        }
        if (p.inFlight > 0) return;
        // Copied because erasing the entry ends the life of p. The erase comes before the raise
        // below, so a listener that toggles this record again gets a fresh entry.
        const bool serviceState = p.serviceState;
        all.erase(found);
        if (flag() != serviceState) {
            flag() = serviceState;
            afterChange();
            UIEvent::JudgetCollection.Raise();
        }
    };
    net.Create((net.*(wanted ? store : unstore))(JsonData::cid, id, std::move(done)));
}

// Accepts the text only if all of it is a positive number that fits 32 bits: "12" gives 12, while
// "12a", " 12", "+12", "0" and "99999999999" fail. The output may have been written even when the
// result is false, so use it only after true.
bool ParseCardId(const JsonData::String& text, std::int32_t& id) {
    if (!text || text->empty()) return false;
    const char* first = text->data();
    const char* last = first + text->size();
    const auto [end, error] = std::from_chars(first, last, id);
    return error == std::errc() && end == last && id > 0;
}

// A toggle that could not start says why (without a service client there is no panel).
CollectToggles::Outcome Refuse(CollectToggles::Outcome outcome) {
    ShowInErrorPanel(CollectToggles::RefusalText(outcome));
    return outcome;
}

}  // namespace

CollectToggles::Outcome CollectToggles::ToggleMaterial(const std::string& key) {
    const auto found = JsonData::cacheData.find(key);
    if (found == JsonData::cacheData.end() || !found->second) return Refuse(Outcome::NoMaterial);
    NetWork* net = NetWork::GetInstance();
    // Checked before Send, so without a client the flag keeps its value and no notice is raised.
    if (!net) return Outcome::NoService;
    std::shared_ptr<JsonData::MaterialModel> material = found->second;
    // The prefix keeps a material and a colour card with the same id apart among the open toggles.
    // The lambda holds the shared pointer, so the record lives until the answer even if the cache
    // lets go of it.
    Send(
        *net, "material " + std::to_string(material->id),
        [material]() -> bool& { return material->isCollect; }, [] {}, &NetWork::PostMaterial,
        &NetWork::CancelMaterial, material->id);
    return Outcome::Sent;
}

CollectToggles::Outcome CollectToggles::ToggleColourCard(
    const std::shared_ptr<JsonData::ColorData>& card) {
    if (!card) return Refuse(Outcome::NoMaterial);
    std::int32_t id = 0;
    if (!ParseCardId(card->ColourAtlaId, id)) return Refuse(Outcome::BadId);
    NetWork* net = NetWork::GetInstance();
    if (!net) return Outcome::NoService;
    // Runs after the flip and again after a correction, so the map follows the flag both ways; a
    // card without a name has no entry to update.
    auto follow = [card] {
        if (card->ColourAtlaName)
            JsonData::ColorIsCollects[*card->ColourAtlaName] = card->isCollect;
    };
    Send(
        *net, "colour card " + std::to_string(id), [card]() -> bool& { return card->isCollect; },
        follow, &NetWork::ColorCardCollectionMaterial, &NetWork::CancelColorCard, id);
    return Outcome::Sent;
}

bool CollectToggles::MaterialCollected(const std::string& key) {
    const auto found = JsonData::cacheData.find(key);
    return found != JsonData::cacheData.end() && found->second && found->second->isCollect;
}

int CollectToggles::InFlight() {
    int n = 0;
    for (const auto& [key, p] : PendingToggles()) n += p.inFlight;
    return n;
}

// Here storing is the change that was attempted, not the present state. A reason is appended after
// a colon, as in "Could not add to your collection: timeout"; an empty one leaves the sentence
// alone.
std::string CollectToggles::FailureText(bool storing, const std::string& why) {
    std::string text;
    if (JsonData::isChinese)
        text = storing ? "未能加入收藏" : "未能取消收藏";
    else
        text =
            storing ? "Could not add to your collection" : "Could not remove from your collection";
    if (!why.empty()) text += (JsonData::isChinese ? "：" : ": ") + why;
    return text;
}

std::string CollectToggles::CollectLabel(bool collected) {
    if (JsonData::isChinese) return collected ? "取消收藏" : "加入收藏";
    return collected ? "Uncollect" : "Collect";
}

std::string CollectToggles::RefusalText(Outcome outcome) {
    switch (outcome) {
        case Outcome::Sent:
            return {};
        case Outcome::NoMaterial:
            return JsonData::isChinese ? "这一项不能收藏" : "This item cannot be collected";
        case Outcome::BadId:
            return JsonData::isChinese ? "这张色卡的编号无效，不能收藏"
                                       : "This colour card has no valid id and cannot be collected";
        case Outcome::NoService:
            return JsonData::isChinese ? "未连接服务，不能收藏"
                                       : "Not connected to the service: cannot collect";
    }
    return {};
}

void CollectToggles::ResetForTests() {
    // Answers that arrive after this find no entry and return without touching a flag.
    PendingToggles().clear();
}

}  // namespace collections
