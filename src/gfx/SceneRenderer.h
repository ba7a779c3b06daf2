#pragma once
// Draws the scene host's tree with a gfx::Renderer, once a frame: the host's draw list
// (canvases by sorting order, objects in sibling order, each with its chain of masks) becomes
// quads, masks and text in that order. World-space canvases are drawn through the scene's
// cameras: a camera with a target texture draws into a render target (which RawImages show),
// the main camera without one draws them into the frame behind the screen canvases.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/Renderer.h"
#include "host/DrawList.h"
#include "host/Math.h"
#include "host/Picture.h"
#include "host/TextMeasure.h"

namespace host {
class Scene;
class ViewObject;
class Camera;
class Image;
class RawImage;
class Text;
}  // namespace host

namespace gfx {

inline Mat4 ToGfx(const host::Mat4& m) {
    Mat4 r;
    static_assert(sizeof(r.m) == sizeof(m.m));
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) r.m[c][k] = m.m[c][k];
    return r;
}
inline Color ToGfx(const host::Color& c) {
    return {c.r, c.g, c.b, c.a};
}
inline RectF ToGfx(const host::Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

// The layout style of a host label; `rasterScale` is device pixels per label pixel.
TextStyle StyleOf(const host::Text& text, float rasterScale);
// Perspective projection (vertical field of view in degrees) for a camera looking along +z
// with y up, the host's convention, times the inverse of the camera's transform.
Mat4 CameraProjection(const host::Camera& camera, float aspect);

struct SceneFrame {
    int framebufferWidth = 0;  // drawable pixels
    int framebufferHeight = 0;
    float logicalWidth = 0;  // the scene's screen size
    float logicalHeight = 0;
    float pixelRatio = 1;  // drawable pixels per logical pixel
    Color clear = Color::FromRgb(0xF5F5F7);
};

class SceneRenderer {
  public:
    // A NullRenderer has no GL: render targets are then skipped (null from TargetFor).
    explicit SceneRenderer(Renderer& renderer)
        : renderer_(renderer), gpu_(dynamic_cast<NullRenderer*>(&renderer) == nullptr) {}
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // BeginFrame, the scene, EndFrame. The caller presents.
    void Render(host::Scene& scene, const SceneFrame& frame);
    // Whether Render would now give other pixels than the last Render did (always true
    // before the first). The frame is summarised by everything the tree walker reads: the
    // draw list (the layout version, which every change of geometry, activation, sibling
    // order and components bumps, and the items and masks listed), the fields of each listed
    // graphic (text and its style, colour and tint, picture identity and version, shape,
    // mask flags), the frame's size and clear colour, and the focused field's caret (label,
    // place, composition, blink phase). Render textures and world-space canvases are drawn
    // by cameras every frame: while one is listed, the answer is always true.
    bool NeedsRender(host::Scene& scene, const SceneFrame& frame);
    // How many times Render ran.
    std::uint64_t framesRendered() const { return frame_; }
    // The draw list of the last frame: the scene's own, which the event system hit-tests
    // against (EventSystem::drawList lays the scene out and brings it up to date), so that
    // a frame in which things moved walks the tree once, not once for the hit test and again
    // for drawing. Empty before the first NeedsRender or Render.
    const host::DrawList& drawList() const {
        static const host::DrawList kEmpty;
        return list_ ? *list_ : kEmpty;
    }
    // The render target of a host render texture, created (or resized) on demand.
    RenderTarget* TargetFor(std::uint64_t id, int width, int height);
    size_t renderTargets() const { return targets_.size(); }

  private:
    void DrawGroup(const host::DrawGroup& group, float pixelRatio);
    void PrepareGroup(const host::DrawGroup& group, float pixelRatio);
    std::shared_ptr<const TextLayout> LabelLayout(const host::Text& text, const RectF& rect,
                                                  float rasterScale);
    void DrawObject(const host::DrawItem& item, float pixelRatio);
    void DrawImage(const host::Image& image, const RectF& rect, const Mat4& transform);
    // A Sliced image: nine parts, the corners at the picture's own size.
    void DrawSliced(const host::Image& image, const Quad& whole);
    void DrawRawImage(const host::RawImage& image, const RectF& rect, const Mat4& transform);
    void DrawLabel(const host::Text& text, const RectF& rect, const Mat4& transform,
                   float pixelRatio);
    // The caret and the composition underline of the focused input field's label.
    void DrawCaret(const host::Text& text, const RectF& rect, const Mat4& transform,
                   float rasterScale);
    void FindFocusedField(host::Scene& scene);
    // The summary of what the listed frame draws (after list_.Update and FindFocusedField);
    // `animating` tells whether it shows something drawn anew every frame.
    std::uint64_t Signature(const SceneFrame& frame, bool* animating) const;
    void SyncMasks(int clip);
    void PopAllMasks();
    void DrawWorld(host::Scene& scene, host::Camera& camera, float aspect, float pixelRatio);
    Texture PictureOf(const host::PicturePtr& picture);
    // Frees the textures of pictures that no longer exist (the last tile showing one was
    // destroyed and the download cache let it go), rather than keeping them until the
    // texture cache finds them unused for long.
    void ReleaseDeadPictures();

    struct TargetEntry {
        std::unique_ptr<RenderTarget> target;
        std::uint64_t lastUsed = 0;
    };
    Renderer& renderer_;
    bool gpu_;
    host::DrawList* list_ = nullptr;
    std::vector<int> activeClips_;  // clip nodes pushed, outermost first
    std::unordered_map<std::uint64_t, TargetEntry> targets_;
    // Every picture uploaded, by the identity its texture is cached under.
    std::unordered_map<const void*, std::weak_ptr<const host::Picture>> pictures_;
    std::uint64_t frame_ = 0;
    // The signature of the last frame rendered, and whether it animates.
    std::uint64_t drawnSignature_ = 0;
    bool drawnAnimating_ = true;
    // The focused input field this frame: the label it edits, the caret and the composition
    // in characters of what the label shows.
    const host::Text* caretText_ = nullptr;
    size_t caretIndex_ = 0;
    size_t compositionStart_ = 0, compositionEnd_ = 0;
    // The caret blinks at 1 Hz from the moment it last moved or the text changed.
    std::string caretShown_;
    const host::Text* caretLastText_ = nullptr;
    size_t caretLastIndex_ = 0;
    double caretSince_ = 0;
    bool caretVisible_ = false;
};

// host::TextMeasurer over the renderer's text engine, so that preferred sizes measure with
// the font that draws.
class HostTextMeasurer final : public host::TextMeasurer {
  public:
    explicit HostTextMeasurer(TextEngine& engine) : engine_(engine) {}
    host::Vec2 Measure(std::string_view utf8, const host::TextStyle& style,
                       float wrapWidth) override;

  private:
    TextEngine& engine_;
};

}  // namespace gfx
