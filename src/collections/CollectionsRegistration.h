#pragma once

namespace collections {
// Registers "CollectButton", "ContrastButton" and "RepeatPressEventTrigger" with the template
// loader. Idempotent.
void RegisterCollectionsComponents();
}  // namespace collections
