#pragma once

namespace collections {
// Registers "CollectButton" and "ContrastButton" with the template loader. Idempotent.
void RegisterCollectionsComponents();
}  // namespace collections
