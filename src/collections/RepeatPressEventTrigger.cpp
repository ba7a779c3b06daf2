/*
 * Opens a small action menu on an item after a long press and keeps its controls in step with the
 * collect flag and the contrast set. OnPointerDown stores the start time, Update fires
 * OnPressClick once the press has lasted long enough, and release, exit or disabling cancels it
 * through isPointDown. The menu's clicks change only the shared state; the notices subscribed to
 * in OnEnable bring the new state back to the views. The item's own name is the key throughout, so
 * it must be set before the item is enabled for the badge to be right.
 */
#include "collections/RepeatPressEventTrigger.h"

#include "browse/NotificationHubs.h"
#include "collections/CollectToggles.h"
#include "collections/ContrastButton.h"
#include "collections/TileButton.h"
#include "contrast/ContrastSet.h"
#include "host/Registration.h"
#include "host/Time.h"
#include "service/JsonData.h"

namespace collections {

using contrast::ContrastSet;

namespace {

void SetShown(const host::Ref<host::ViewObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// Gives null when the view is not configured, has no such child, or the child has no text, so
// callers need a single check.
host::Text* ChildText(const host::Ref<host::ViewObject>& object, const char* child) {
    host::ViewObject* found = object ? object->Find(child) : nullptr;
    return found ? found->GetComponent<host::Text>() : nullptr;
}

}  // namespace

void RepeatPressEventTrigger::Awake() {
    if (contract) OnOwnClick(contract.Get(), [this] { ContractOnClick(); });
    if (collect) OnOwnClick(collect.Get(), [this] { CollectOnClick(); });
    if (contrastBtn) OnOwnClick(contrastBtn.Get(), [this] { ContrastOnClick(); });
    // Hidden until OnEnable reads the set and decides whether the badge belongs here.
    SetShown(label, false);
}

void RepeatPressEventTrigger::OnEnable() {
    PhoneEvent::phoneHideBtnState.Add(this, &RepeatPressEventTrigger::HideBtn);
    UIEvent::JudgetCollection.Add(this, &RepeatPressEventTrigger::JudgetCollection);
    ContrastSet::changed.Add(this, &RepeatPressEventTrigger::SetContrastState);
    // Only the contrast state is read here; the collect text is brought up to date by OnPressClick
    // each time the menu opens.
    SetContrastState();
}

void RepeatPressEventTrigger::OnDisable() {
    PhoneEvent::phoneHideBtnState.Remove(this, &RepeatPressEventTrigger::HideBtn);
    UIEvent::JudgetCollection.Remove(this, &RepeatPressEventTrigger::JudgetCollection);
    ContrastSet::changed.Remove(this, &RepeatPressEventTrigger::SetContrastState);
    // A press cut off by disabling would otherwise still count as held and could open the menu
    // after the item is enabled again.
    isPointDown = false;
}

void RepeatPressEventTrigger::Update() {
    if (!isPointDown) return;
    const double now = host::Time::time();
    // The time since the press began must exceed the interval: with 0.5 and a press at 10.0, a
    // frame at 10.5 does not fire and one at 10.6 does.
    if (now - lastInvokeTime > interval) {
        lastInvokeTime = now;
        isPointDown = false;  // one press fires once
        OnPressClick();
    }
}

void RepeatPressEventTrigger::OnPointerDown(host::PointerEventData& /*e*/) {
    // Raised before the new press is timed. This item is subscribed too, so its own open menu
    // closes as well.
    PhoneEvent::phoneHideBtnState.Raise();
    isPointDown = true;
    lastInvokeTime = host::Time::time();
}

// Ends only the wait for the long press; a menu that is already open stays until the next press
// raises the hide notice.
void RepeatPressEventTrigger::OnPointerUp(host::PointerEventData& /*e*/) {
    isPointDown = false;
}

void RepeatPressEventTrigger::OnPointerExit(host::PointerEventData& /*e*/) {
    isPointDown = false;
}

void RepeatPressEventTrigger::OnPressClick() {
    if (JsonData::mathType == JsonData::MathType::LingYu) return;
    SetShown(conBG, true);
    SetShown(contract, true);
    SetShown(collect, true);
    // Clears a refusal left from an earlier opening; SetContrastState does not touch this text.
    if (message) message->text.clear();
    JudgetCollection();
}

void RepeatPressEventTrigger::JudgetCollection() {
    const std::string key = viewObject()->name();
    // Without a cache entry the control keeps its present text, where CollectButton would show the
    // material as not collected.
    if (!JsonData::cacheData.contains(key)) return;
    isCollection = CollectToggles::MaterialCollected(key);
    if (host::Text* text = ChildText(collect, "Text"))
        text->text = CollectToggles::CollectLabel(isCollection);
}

void RepeatPressEventTrigger::CollectOnClick() {
    CollectToggles::ToggleMaterial(viewObject()->name());
}

void RepeatPressEventTrigger::ContractOnClick() {
    host::PicturePtr picture = myTx ? myTx->texture : nullptr;
    // Uses Add where ContrastButton uses Toggle. When the set is full the compare control is shown
    // with the message, so the user can go on to the comparison.
    if (ContrastSet::Add(viewObject()->name(), std::move(picture)) ==
        ContrastSet::AddResult::Full) {
        SetShown(contrastBtn, true);
        if (message) message->text = ContrastButton::FullText();
    }
}

void RepeatPressEventTrigger::ContrastOnClick() {
    // Comparing needs two materials.
    if (ContrastSet::CanCompare()) SetShown(contrastWindow, true);
}

// Closes only the menu. The badge and the compare control reflect the contrast set and are left to
// SetContrastState.
void RepeatPressEventTrigger::HideBtn() {
    SetShown(contract, false);
    SetShown(collect, false);
    SetShown(conBG, false);
}

void RepeatPressEventTrigger::SetContrastState() {
    const int slot = ContrastSet::SlotOf(viewObject()->name());
    SetShown(label, slot >= 0);
    // For an item outside the set the badge text becomes empty, as BadgeText gives nothing for a
    // negative slot.
    if (host::Text* name = ChildText(label, "Name")) name->text = ContrastButton::BadgeText(slot);
    SetShown(contrastBtn, ContrastSet::CanCompare());
}

void RegisterRepeatPressEventTrigger() {
    host::RegisterComponent<RepeatPressEventTrigger>("RepeatPressEventTrigger", [](auto& t) {
        t.Add("interval", &RepeatPressEventTrigger::interval)
            .Add("contract", &RepeatPressEventTrigger::contract)
            .Add("collect", &RepeatPressEventTrigger::collect)
            .Add("conBG", &RepeatPressEventTrigger::conBG)
            .Add("label", &RepeatPressEventTrigger::label)
            .Add("contrastBtn", &RepeatPressEventTrigger::contrastBtn)
            .Add("contrastWindow", &RepeatPressEventTrigger::contrastWindow)
            .Add("myTx", &RepeatPressEventTrigger::myTx)
            .Add("message", &RepeatPressEventTrigger::message);
    });
}

}  // namespace collections
