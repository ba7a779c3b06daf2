#pragma once
// The collect toggles: adding a material or a colour card to the signed-in customer's
// collection and taking it out again, for every screen that shows a collect mark.
//
// A toggle flips the record's collect flag at once (the mark follows without waiting), raises
// UIEvent::JudgetCollection so every mark that shows the same record agrees, and sends the
// store or unstore request with JsonData::cid. When the service does not take the change (the
// request fails, or the answer refuses it), the flag goes back to the state the service holds
// and JudgetCollection is raised again; the user is told why in the shared error panel. While
// several toggles of one record are on their way, only the last answer puts the mark right: a
// failed toggle followed by another one leaves the decision to the later request.
//
// Records are the shared ones of the session (JsonData::cacheData, the colour card lists), so
// a flag changed here is seen wherever the record is shown. Main thread only.
#include <memory>
#include <string>

#include "service/JsonData.h"

namespace collections {

class CollectToggles {
  public:
    enum class Outcome {
        Sent,        // the flag flipped and the request is on its way
        NoMaterial,  // nothing under the key is a material that can be collected
        BadId,       // the colour card's id is not a positive decimal integer
        NoService,   // no service client is running
    };

    // Toggles the material JsonData::cacheData holds under `key` (its list-picture address).
    static Outcome ToggleMaterial(const std::string& key);
    // Toggles a colour card; JsonData::ColorIsCollects follows its flag under the card's
    // Chinese name.
    static Outcome ToggleColourCard(const std::shared_ptr<JsonData::ColorData>& card);

    // Whether the material under `key` is collected (false when there is none).
    static bool MaterialCollected(const std::string& key);
    // Toggles whose answer has not come yet.
    static int InFlight();

    // The sentence shown for a failed toggle, in the interface language.
    static std::string FailureText(bool storing, const std::string& why);
    // The label of a collect control: what a click will do, in the interface language.
    static std::string CollectLabel(bool collected);
    // The sentence shown when a toggle could not start.
    static std::string RefusalText(Outcome outcome);

    // Tests: forgets the toggles on their way.
    static void ResetForTests();
};

}  // namespace collections
