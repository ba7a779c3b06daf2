#pragma once
// Gives its RawImage a render texture of `width` x `height` pixels and makes `camera` draw
// into it (a world-space canvas seen by that camera shows up in the RawImage).
#include "host/Component.h"
#include "host/Graphics.h"
#include "host/Object.h"
#include "host/SceneComponents.h"

namespace app {

class RenderTextureView : public host::Component {
  public:
    host::Ref<host::Camera> camera;
    int width = 512;
    int height = 512;
    void Awake() override;
};

}  // namespace app
