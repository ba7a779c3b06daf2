#pragma once
// Registers the proofing components with the template loader: MapController (zoomable,
// draggable picture) and DragOnPic (a picture dragged inside its parent). Idempotent.
namespace proofing {
void RegisterProofingComponents();
}
