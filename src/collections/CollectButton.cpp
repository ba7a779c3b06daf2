/*
 * Keeps one collect mark in step with its material's flag and passes clicks on to CollectToggles.
 * OnClick draws nothing itself: the toggle flips the flag and raises JudgetCollection, and the
 * handler of that name redraws label and mark. The subscription lasts from OnEnable to OnDisable.
 */
#include "collections/CollectButton.h"

#include "browse/NotificationHubs.h"
#include "collections/CollectToggles.h"
#include "collections/TileButton.h"
#include "host/Registration.h"
#include "service/JsonData.h"

namespace collections {

void CollectButton::Awake() {
    OnOwnClick(viewObject(), [this] { OnClick(); });
}

void CollectButton::OnEnable() {
    UIEvent::JudgetCollection.Add(this, &CollectButton::JudgetCollection);
    // Changes made while the button was disabled did not reach it, so the state is read once here.
    JudgetCollection();
}

void CollectButton::OnDisable() {
    UIEvent::JudgetCollection.Remove(this, &CollectButton::JudgetCollection);
}

std::string CollectButton::Key() const {
    return TileKey(tile, viewObject());
}

void CollectButton::JudgetCollection() {
    // The key is read from the name at each call, so a renamed tile is followed from the next
    // notice on; a key without a material shows as not collected.
    isCollection = CollectToggles::MaterialCollected(Key());
    if (label) label->text = CollectToggles::CollectLabel(isCollection);
    if (mark) mark->picture = isCollection ? collectedImage : notCollectedImage;
}

void CollectButton::OnClick() {
    // The toggle raises JudgetCollection, which brings this mark along with every other.
    CollectToggles::ToggleMaterial(Key());
}

void RegisterCollectButton() {
    host::RegisterComponent<CollectButton>("CollectButton", [](auto& t) {
        t.Add("tile", &CollectButton::tile)
            .Add("label", &CollectButton::label)
            .Add("mark", &CollectButton::mark)
            .Add("collectedImage", &CollectButton::collectedImage)
            .Add("notCollectedImage", &CollectButton::notCollectedImage);
    });
}

}  // namespace collections
