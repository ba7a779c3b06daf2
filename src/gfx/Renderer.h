#pragma once
// The renderer interface a tree walker calls once a frame, in draw order:
//
//   renderer.BeginFrame({fbWidth, fbHeight, logicalWidth, logicalHeight, clear});
//   renderer.DrawQuad(...); renderer.PushMask(...); renderer.DrawText(...); renderer.PopMask();
//   renderer.EndFrame();   // then Window::Present()
//
// Quads are drawn in the order they are given; consecutive quads share one draw call while
// they use the same texture. Masks nest: each one clips what follows to its intersection with
// the masks already pushed, until it is popped.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "gfx/Screenshot.h"
#include "gfx/Text.h"
#include "gfx/Texture.h"
#include "gfx/Types.h"

namespace gfx {

// One rectangle to draw. `rect` is in the local space of `transform`, which maps it to frame
// coordinates (pixels of the logical size, y up); any affine or 3D transform works.
struct Quad {
    RectF rect;
    Mat4 transform;
    Color color;             // tint (straight alpha); multiplies the texture
    Texture texture;         // none: a solid quad
    RectF uv{0, 0, 1, 1};    // part of the texture, (0, 0) = its top-left corner
    float cornerRadius = 0;  // rounded corners, in local units, antialiased
    float borderWidth = 0;   // > 0: only a ring this wide along the (rounded) edge
    float softness = 0;      // > 0: edges fade over this width (soft shadows)
    // false: no antialiased edge (pieces that tile without seams, such as 9-slice parts).
    bool smoothEdges = true;
};

// A clipping rectangle in the local space of `transform`.
struct Mask {
    RectF rect;
    Mat4 transform;
    float cornerRadius = 0;
};

struct FrameInfo {
    int framebufferWidth = 0;  // drawable pixels
    int framebufferHeight = 0;
    float logicalWidth = 0;  // frame coordinates; 0 = the framebuffer size
    float logicalHeight = 0;
    Color clear{0, 0, 0, 1};
    bool clearFrame = true;
};

struct RenderStats {
    std::uint64_t quads = 0;             // this frame
    std::uint64_t drawCalls = 0;         // this frame
    std::uint64_t stencilMasks = 0;      // this frame
    std::uint64_t scissorMasks = 0;      // this frame
    std::uint64_t textGlyphs = 0;        // this frame
    std::uint64_t frames = 0;            // in total
    std::uint64_t glyphsRasterized = 0;  // in total
    std::uint64_t textureUploads = 0;    // in total
    std::uint64_t glyphUploads = 0;      // in total: glyph atlas upload calls
};

class Renderer {
  public:
    virtual ~Renderer() = default;

    virtual void BeginFrame(const FrameInfo& frame) = 0;
    virtual void EndFrame() = 0;

    virtual void DrawQuad(const Quad& quad) = 0;
    // A soft shadow of a (rounded) rectangle: `blur` wide, moved by `offset`.
    void DrawShadow(const RectF& rect, const Mat4& transform, float cornerRadius, float blur,
                    Vec2 offset, Color color);
    virtual void PushMask(const Mask& mask) = 0;
    virtual void PopMask() = 0;
    virtual int maskDepth() const = 0;

    // Draws a layout whose box-local coordinates `transform` maps to the frame.
    virtual void DrawText(const TextLayout& layout, const Mat4& transform, Color color) = 0;
    // Draws an icon of the icon font centred in `rect`, `size` pixels tall (0: fit the rect).
    virtual void DrawIcon(char32_t codepoint, const RectF& rect, const Mat4& transform, Color color,
                          float size = 0) = 0;
    bool DrawIcon(std::string_view name, const RectF& rect, const Mat4& transform, Color color,
                  float size = 0);

    // Rasterise what a later DrawText / DrawIcon of the same arguments needs, without
    // drawing. A frame that prepares its text before its first draw call uploads its new
    // glyphs once, instead of between draw calls (which makes a software driver finish the
    // drawing queued so far). Drawing without preparing is just as correct.
    virtual void PrepareText(const TextLayout&) {}
    virtual void PrepareIcon(char32_t, const RectF&, float = 0) {}
    void PrepareIcon(std::string_view name, const RectF& rect, float size = 0);

    // Replaces the projection of frame coordinates (world-space canvases, 3D); the identity
    // Mat4 passed as `projection` means clip space directly. ResetProjection restores the
    // orthographic one of the frame or target.
    virtual void SetProjection(const Mat4& projection) = 0;
    virtual void ResetProjection() = 0;

    // Draws into a render target until EndTarget; its frame coordinates are its pixels.
    virtual void BeginTarget(RenderTarget& target, Color clear, bool clearTarget = true) = 0;
    virtual void EndTarget() = 0;

    // The texture of a picture, uploaded once per identity and generation.
    virtual Texture PictureTexture(const void* identity, std::uint64_t generation,
                                   const PixelView& pixels) = 0;
    virtual void ReleasePicture(const void* identity) = 0;

    // The frame drawn so far (call before presenting); empty for the null renderer.
    virtual Image Screenshot() = 0;

    virtual TextEngine& text() = 0;
    virtual const RenderStats& stats() const = 0;
};

// Draws nothing and needs no GL: headless runs. Counts what it is given, keeps the mask
// stack balanced and lays text out with the real fonts.
class NullRenderer final : public Renderer {
  public:
    explicit NullRenderer(std::shared_ptr<TextEngine> text = nullptr);
    void BeginFrame(const FrameInfo&) override;
    void EndFrame() override;
    void DrawQuad(const Quad&) override { ++stats_.quads; }
    void PushMask(const Mask&) override { ++depth_; }
    void PopMask() override {
        if (depth_ > 0) --depth_;
    }
    int maskDepth() const override { return depth_; }
    void DrawText(const TextLayout& layout, const Mat4&, Color) override {
        stats_.textGlyphs += layout.glyphs.size();
    }
    void DrawIcon(char32_t, const RectF&, const Mat4&, Color, float) override {}
    // With `keys`, the bitmaps the frame's text and icons are drawn with are listed there
    // (what Renderer2D would rasterise for the same frame).
    void CollectGlyphs(std::vector<GlyphRasterKey>* keys) { collected_ = keys; }
    using Renderer::PrepareIcon;
    void PrepareText(const TextLayout& layout) override;
    void PrepareIcon(char32_t codepoint, const RectF& rect, float size) override;
    void SetProjection(const Mat4&) override {}
    void ResetProjection() override {}
    void BeginTarget(RenderTarget&, Color, bool) override {}
    void EndTarget() override {}
    Texture PictureTexture(const void*, std::uint64_t, const PixelView&) override { return {}; }
    void ReleasePicture(const void*) override {}
    Image Screenshot() override { return {}; }
    TextEngine& text() override { return *text_; }
    const RenderStats& stats() const override { return stats_; }

  private:
    std::shared_ptr<TextEngine> text_;
    RenderStats stats_;
    int depth_ = 0;
    float pixelScale_ = 1;
    std::vector<GlyphRasterKey>* collected_ = nullptr;
};

}  // namespace gfx
