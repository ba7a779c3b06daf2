#pragma once
// The program's own small components (ClickCounter, RenderTextureView), used by the gallery
// and by automation tests.
#include "app/ClickCounter.h"
#include "app/RenderTextureView.h"

namespace app {

// Registers them with the template loader (idempotent).
void RegisterAppComponents();

}  // namespace app
