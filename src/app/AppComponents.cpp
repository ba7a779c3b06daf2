/*
 * Ties the text names of two component types and their fields to the C++ members; the once flag
 * makes repeated or concurrent calls register them a single time.
 */
#include "app/AppComponents.h"

#include <mutex>

#include "host/Registration.h"

namespace app {

void RegisterAppComponents() {
    static std::once_flag once;
    std::call_once(once, [] {
        host::RegisterComponent<ClickCounter>("ClickCounter", [](auto& t) {
            t.Add("label", &ClickCounter::label).Add("prefix", &ClickCounter::prefix);
        });
        host::RegisterComponent<RenderTextureView>("RenderTextureView", [](auto& t) {
            t.Add("camera", &RenderTextureView::camera)
                .Add("width", &RenderTextureView::width)
                .Add("height", &RenderTextureView::height);
        });
    });
}

}  // namespace app
