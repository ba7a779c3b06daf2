#pragma once
// Small components of the program itself, used by the gallery and by automation tests.
#include <string>

#include "host/Component.h"
#include "host/Graphics.h"
#include "host/Object.h"
#include "host/SceneComponents.h"

namespace app {

// Counts clicks on its object's Button and shows "<prefix><count>" in `label`.
class ClickCounter : public host::Component {
  public:
    host::Ref<host::Text> label;
    std::string prefix = "Clicked ";
    int count = 0;
    void Start() override;
    void OnDestroy() override;
    void OnClick();
};

// Gives its RawImage a render texture of `width` x `height` pixels and makes `camera` draw
// into it (a world-space canvas seen by that camera shows up in the RawImage).
class RenderTextureView : public host::Component {
  public:
    host::Ref<host::Camera> camera;
    int width = 512;
    int height = 512;
    void Awake() override;
};

// Registers the components above.
void RegisterAppComponents();

}  // namespace app
