/*
 * When Awake runs, one render texture, each side clamped to 1 to 4096, goes to both RawImage and
 * camera; either may be missing.
 */
#include "app/RenderTextureView.h"

#include <algorithm>
#include <memory>

#include "host/ViewObject.h"

namespace app {

void RenderTextureView::Awake() {
    auto texture = std::make_shared<host::RenderTexture>(std::clamp(width, 1, 4096),
                                                         std::clamp(height, 1, 4096));
    if (auto* raw = GetComponent<host::RawImage>()) raw->renderTexture = texture;
    if (host::Camera* c = camera.Get()) c->targetTexture = texture;
}

}  // namespace app
