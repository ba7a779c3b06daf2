#include "app/AppComponents.h"

#include <algorithm>
#include <mutex>

#include "host/Registration.h"
#include "host/Selectable.h"

namespace app {

void ClickCounter::Start() {
    if (auto* button = GetComponent<host::Button>()) {
        button->onClick.Add(this, &ClickCounter::OnClick);
    }
}

void ClickCounter::OnClick() {
    ++count;
    if (host::Text* t = label.Get()) t->text = prefix + std::to_string(count);
}

void ClickCounter::OnDestroy() {
    if (auto* button = GetComponent<host::Button>()) button->onClick.RemoveReceiver(this);
}

void RenderTextureView::Awake() {
    auto texture = std::make_shared<host::RenderTexture>(std::clamp(width, 1, 4096),
                                                         std::clamp(height, 1, 4096));
    if (auto* raw = GetComponent<host::RawImage>()) raw->renderTexture = texture;
    if (host::Camera* c = camera.Get()) c->targetTexture = texture;
}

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
