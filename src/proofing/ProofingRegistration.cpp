/*
 * Binds the names of the two picture components to their types and lists the members a template
 * can set on each.
 */
#include "proofing/ProofingRegistration.h"

#include <mutex>

#include "host/Registration.h"
#include "proofing/DragOnPic.h"
#include "proofing/MapController.h"

namespace proofing {

void RegisterProofingComponents() {
    static std::once_flag once;
    // Concurrent callers wait here until the first has registered both components; later calls do
    // nothing.
    std::call_once(once, [] {
        host::RegisterComponent<MapController>("MapController", [](auto& t) {
            t.Add("image", &MapController::image)
                .Add("canvas", &MapController::canvas)
                .Add("wheelZoomStep", &MapController::wheelZoomStep);
        });
        host::RegisterComponent<DragOnPic>(
            "DragOnPic", [](auto& t) { t.Add("keepVisible", &DragOnPic::keepVisible); });
    });
}

}  // namespace proofing
