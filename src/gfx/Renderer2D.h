#pragma once
// The OpenGL 3.3 core renderer. Needs a current context (gfx::Window) for its whole life.
//
// Blending is pre-multiplied alpha throughout (ONE, ONE_MINUS_SRC_ALPHA): tints are
// pre-multiplied per vertex, pictures when they are uploaded. Every quad carries its own
// shape parameters (corner radius, border, softness) so rounded cards, plain pictures and
// glyphs of one texture go out in one draw call.
#include <memory>
#include <vector>

#include "gfx/GlyphAtlas.h"
#include "gfx/Renderer.h"

namespace gfx {

class Renderer2D final : public Renderer {
  public:
    // Null, with the reason logged, when the shaders do not build.
    static std::unique_ptr<Renderer2D> Create(std::shared_ptr<TextEngine> text = nullptr);
    ~Renderer2D() override;

    void BeginFrame(const FrameInfo& frame) override;
    void EndFrame() override;
    void DrawQuad(const Quad& quad) override;
    void PushMask(const Mask& mask) override;
    void PopMask() override;
    int maskDepth() const override { return static_cast<int>(state_.masks.size()); }
    void DrawText(const TextLayout& layout, const Mat4& transform, Color color) override;
    void DrawIcon(char32_t codepoint, const RectF& rect, const Mat4& transform, Color color,
                  float size = 0) override;
    using Renderer::DrawIcon;
    void PrepareText(const TextLayout& layout) override;
    void PrepareIcon(char32_t codepoint, const RectF& rect, float size = 0) override;
    using Renderer::PrepareIcon;
    void SetProjection(const Mat4& projection) override;
    void ResetProjection() override;
    void BeginTarget(RenderTarget& target, Color clear, bool clearTarget = true) override;
    void EndTarget() override;
    Texture PictureTexture(const void* identity, std::uint64_t generation,
                           const PixelView& pixels) override;
    void ReleasePicture(const void* identity) override;
    Image Screenshot() override;
    TextEngine& text() override { return *text_; }
    const RenderStats& stats() const override;

    TextureCache& textures() { return textures_; }
    GlyphAtlas& glyphs() { return atlas_; }

  private:
    struct Vertex {
        float x, y, z, w;
        float u, v;
        float r, g, b, a;
        float lx, ly;                        // position from the shape's centre
        float halfW, halfH, radius, border;  // shape
        float softness, mode;
    };
    struct MaskEntry {
        bool stencil = false;
        int scissor[4] = {0, 0, 0, 0};  // x, y, w, h in framebuffer pixels
        bool hadScissor = false;
        int previous[4] = {0, 0, 0, 0};
        Mask mask;
    };
    // What a frame or a render target draws into.
    struct TargetState {
        unsigned framebuffer = 0;
        int width = 0, height = 0;  // framebuffer pixels
        float logicalWidth = 0, logicalHeight = 0;
        Mat4 projection;
        bool customProjection = false;
        std::vector<MaskEntry> masks;
        bool scissorOn = false;
        int scissor[4] = {0, 0, 0, 0};
        int stencilLevel = 0;
    };
    enum Mode { kSolid = 0, kTextured = 1, kCoverage = 2 };

    Renderer2D() = default;
    bool Init(std::shared_ptr<TextEngine> text);
    void Emit(const Vec4 corners[4], const float uv[4][2], Color color, const float local[4][2],
              float halfW, float halfH, float radius, float border, float softness, Mode mode,
              const Texture& texture);
    void AddQuad(const Quad& quad, Mode mode);
    void EmitGlyph(const AtlasGlyph& glyph, float penX, float baseline, float rasterScale,
                   const Mat4& transform, Color color);
    // Calls fn(glyph, penX, baseline, rasterScale) for each glyph of the layout that has ink.
    template <typename Fn>
    void ForEachGlyph(const TextLayout& layout, Fn&& fn);
    // The icon's glyph and where it goes; null when there is nothing to draw.
    const AtlasGlyph* IconGlyph(char32_t codepoint, const RectF& rect, float size, float& penX,
                                float& baseline, float& rasterScale);
    void DrawMaskShape(const Mask& mask);
    void Flush();
    // Grows the vertex and index buffers to hold `quads` quads (the vertex array bound).
    void ReserveQuads(size_t quads);
    void ApplyState();
    float PixelScaleX() const { return state_.width / std::max(1.0f, state_.logicalWidth); }
    float PixelScaleY() const { return state_.height / std::max(1.0f, state_.logicalHeight); }

    std::shared_ptr<TextEngine> text_;
    TextureCache textures_;
    GlyphAtlas atlas_;
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    size_t capacityQuads_ = 0;
    int uProjection_ = -1, uTexture_ = -1, uStencilPass_ = -1;
    Texture white_;
    std::vector<Vertex> vertices_;
    unsigned batchTexture_ = 0;
    bool stencilPass_ = false;
    TargetState state_;
    std::vector<TargetState> savedTargets_;
    mutable RenderStats stats_;
};

}  // namespace gfx
