/*
 * Collects quads, glyphs and icons as vertices on the CPU and draws them in batches with one
 * shader program. Draw calls pass through Emit, which appends four corners and calls Flush when
 * the texture changes or the batch is full; Flush uploads pending glyphs, then issues the draw.
 * Queued quads are drawn with the GL state current at the flush, so code that changes clipping,
 * projection or target flushes first. That state lives in state_, saved and restored around render
 * targets. The null renderer here shares the glyph and icon placement code, so it lists the same
 * bitmaps without GL.
 */
#include "gfx/Renderer2D.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "gfx/GL.h"
#include "gfx/Icons.h"
#include "platform/Log.h"

namespace gfx {

using namespace gl;

namespace {

// Emit flushes before a batch would pass this size, and ReserveQuads caps the buffers at it, so
// the two must use the same limit.
constexpr size_t kMaxQuads = 16384;
// Buffers start with room for this many quads and double when a batch needs more.
constexpr size_t kInitialQuads = 1024;

// Positions arrive already multiplied by the quad's own transform, so only the projection is a
// uniform and quads with different transforms can share a batch. The shape values are flat because
// they are equal at all four corners.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec2 aExtra;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec4 vShape;
flat out vec2 vExtra;
void main() {
    gl_Position = uProjection * aPos;
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    vExtra = aExtra;
}
)";

// Shapes are signed distances to a rounded box; edges are antialiased over one pixel of the
// distance's screen-space derivative, so they stay smooth under rotation and scale.
const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec4 vShape;
flat in vec2 vExtra;
uniform sampler2D uTexture;
uniform int uStencilPass;
out vec4 fragColor;

float roundedBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + vec2(r);
    return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
    vec4 c = vColor;
    float mode = vExtra.y;
    if (mode > 1.5) {
        float coverage = texture(uTexture, vUv).r;
        // Light text on dark ground looks thinner than dark on light when blended in sRGB;
        // lift its coverage a little.
        float luma = dot(c.rgb / max(c.a, 1e-4), vec3(0.299, 0.587, 0.114));
        coverage = pow(coverage, mix(1.0, 0.8, luma));
        c *= coverage;
    } else {
        if (mode > 0.5) c *= texture(uTexture, vUv);
        float d = roundedBox(vLocal, vShape.xy, vShape.z);
        float aa = max(fwidth(d), 1e-4);
        float alpha;
        if (vExtra.x > 0.0)
            alpha = 1.0 - smoothstep(-vExtra.x * 0.5, vExtra.x * 0.5, d);
        else
            alpha = clamp(0.5 - d / aa, 0.0, 1.0);
        if (vShape.w > 0.0) alpha *= clamp(0.5 + (d + vShape.w) / aa, 0.0, 1.0);
        c *= alpha;
    }
    if (uStencilPass == 1 && c.a < 0.5) discard;
    fragColor = c;
}
)";

// Returns 0 after logging the compiler's message; GL never uses 0 as the name of a real shader, so
// callers can test for it.
unsigned Compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        platform::Log::Error(std::string("gfx: shader does not compile: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Blending uses GL_ONE, GL_ONE_MINUS_SRC_ALPHA, which expects colour already scaled by alpha:
// white at alpha 0.5 becomes (0.5, 0.5, 0.5, 0.5). Clear colours go through here too, so that they
// match what is drawn.
Color Premultiplied(Color c) {
    return {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

// The tolerance is absolute, 0.001, enough to absorb rounding from the matrix product when
// PushMask looks for straight edges.
bool Near(float a, float b) {
    return std::fabs(a - b) < 1e-3f;
}

}  // namespace

// The shadow is an ordinary quad with a soft edge. The shader centres the fade on the outline, so
// a blur of 8 runs from 4 units inside to 4 units outside.
void Renderer::DrawShadow(const RectF& rect, const Mat4& transform, float cornerRadius, float blur,
                          Vec2 offset, Color color) {
    Quad q;
    q.rect = {rect.x + offset.x, rect.y + offset.y, rect.width, rect.height};
    q.transform = transform;
    q.color = color;
    q.cornerRadius = cornerRadius;
    // A blur of 0 would select the shader's antialiased hard edge instead of the fade.
    q.softness = std::max(blur, 0.5f);
    DrawQuad(q);
}

void Renderer::PrepareIcon(std::string_view name, const RectF& rect, float size) {
    if (auto cp = IconCodepoint(name)) PrepareIcon(*cp, rect, size);
}

// False means the name is not in the table. A known name returns true even if the font turns out
// to have no glyph for it, since the codepoint overload reports nothing.
bool Renderer::DrawIcon(std::string_view name, const RectF& rect, const Mat4& transform,
                        Color color, float size) {
    auto cp = IconCodepoint(name);
    if (!cp) return false;
    DrawIcon(*cp, rect, transform, color, size);
    return true;
}

NullRenderer::NullRenderer(std::shared_ptr<TextEngine> text)
    : text_(text ? std::move(text) : std::make_shared<TextEngine>()) {}

// Resets the per-frame counters and the mask depth; the frame total carries on.
void NullRenderer::BeginFrame(const FrameInfo& frame) {
    stats_.quads = stats_.drawCalls = stats_.textGlyphs = 0;
    depth_ = 0;
    const float w = static_cast<float>(std::max(1, frame.framebufferWidth));
    const float h = static_cast<float>(std::max(1, frame.framebufferHeight));
    // Takes the larger of the two axis scales, as Renderer2D::IconGlyph does, so collected icon
    // keys have the same raster size. A framebuffer of 1920x1080 over a logical size of 960x540
    // gives 2; a missing logical size gives 1.
    pixelScale_ = std::max(w / (frame.logicalWidth > 0 ? frame.logicalWidth : w),
                           h / (frame.logicalHeight > 0 ? frame.logicalHeight : h));
}

// Uses the same helper and step count as Renderer2D::ForEachGlyph. If the two differed, the
// bitmaps prepared from these keys would not be the ones the atlas asks for.
void NullRenderer::PrepareText(const TextLayout& layout) {
    if (!collected_) return;
    ForEachGlyphRaster(layout, GlyphAtlas::kSubpixelSteps,
                       [&](const PositionedGlyph& g, float rasterSize, int phase, float, float) {
                           collected_->push_back({g.face, g.glyph, rasterSize, phase});
                       });
}

void NullRenderer::PrepareIcon(char32_t codepoint, const RectF& rect, float size) {
    IconPlacement p;
    if (collected_ && PlaceIcon(text_->fonts(), codepoint, rect, size, pixelScale_, p))
        collected_->push_back(p.key);
}

void NullRenderer::EndFrame() {
    ++stats_.frames;
    text_->EndFrame();
}

// Needs a loaded GL context and returns null on failure, with the reason logged. If Init fails,
// the partly built renderer is destroyed on return.
std::unique_ptr<Renderer2D> Renderer2D::Create(std::shared_ptr<TextEngine> text) {
    if (!gl::Loaded()) {
        platform::Log::Error("gfx: no OpenGL context for the renderer");
        return nullptr;
    }
    std::unique_ptr<Renderer2D> r(new Renderer2D());
    if (!r->Init(std::move(text))) return nullptr;
    return r;
}

bool Renderer2D::Init(std::shared_ptr<TextEngine> text) {
    text_ = text ? std::move(text) : std::make_shared<TextEngine>();
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // The shaders stay attached, so GL only marks them for deletion and frees them together with
    // the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program_, sizeof log, nullptr, log);
        platform::Log::Error(std::string("gfx: shader program does not link: ") + log);
        return false;
    }
    uProjection_ = glGetUniformLocation(program_, "uProjection");
    uTexture_ = glGetUniformLocation(program_, "uTexture");
    uStencilPass_ = glGetUniformLocation(program_, "uStencilPass");

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glGenBuffers(1, &ibo_);
    // Runs with the vertex array bound, so that the index buffer becomes part of it, and leaves
    // vbo_ bound for the attribute pointers below, which record the buffer bound at that moment.
    ReserveQuads(kInitialQuads);
    auto attribute = [](GLuint index, GLint size, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offset));
    };
    // Indices and component counts must match the layout locations in kVertexShader, and the
    // offsets must follow Vertex.
    attribute(0, 4, offsetof(Vertex, x));
    attribute(1, 2, offsetof(Vertex, u));
    attribute(2, 4, offsetof(Vertex, r));
    attribute(3, 2, offsetof(Vertex, lx));
    attribute(4, 4, offsetof(Vertex, halfW));
    attribute(5, 2, offsetof(Vertex, softness));
    glBindVertexArray(0);

    // A single white texel gives batches made up of solid quads a complete texture to bind.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = UploadTexture({white, 1, 1});
    vertices_.reserve(kInitialQuads * 4);
    return true;
}

// GL objects can only be deleted while the GL functions are loaded; otherwise nothing is released
// here.
Renderer2D::~Renderer2D() {
    if (!gl::Loaded()) return;
    DeleteTexture(white_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

// The running totals belong to the atlas and the texture cache and are copied in on each call, so
// read them through this method and not from stats_ directly.
const RenderStats& Renderer2D::stats() const {
    stats_.glyphsRasterized = atlas_.rasterized();
    stats_.textureUploads = textures_.uploads();
    stats_.glyphUploads = atlas_.uploads();
    return stats_;
}

// Grows both buffers by doubling: a batch of 3000 quads takes the capacity from 1024 to 4096.
// Callers must not ask for more than kMaxQuads, because the result is capped there.
void Renderer2D::ReserveQuads(size_t quads) {
    if (quads <= capacityQuads_) return;
    size_t capacity = capacityQuads_ ? capacityQuads_ : kInitialQuads;
    while (capacity < quads) capacity *= 2;
    capacity = std::min(capacity, kMaxQuads);
    // Needs the vertex array bound: the index buffer binding is part of it.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Allocating anew discards the old contents, so this has to happen before Flush copies the
    // batch in.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * 4 * sizeof(Vertex)), nullptr,
                 GL_STREAM_DRAW);
    std::vector<std::uint32_t> indices(capacity * 6);
    for (std::uint32_t q = 0; q < capacity; ++q) {
        std::uint32_t b = q * 4;
        std::uint32_t* i = &indices[q * 6];
        // Two triangles share the diagonal from corner 0 to corner 2: quad 1 starts at vertex 4
        // and gets 4, 5, 6 and 4, 6, 7. Since the pattern never changes, the indices are written
        // only when the buffer grows.
        i[0] = b, i[1] = b + 1, i[2] = b + 2, i[3] = b, i[4] = b + 2, i[5] = b + 3;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    capacityQuads_ = capacity;
}

// Sends the whole of state_ to GL. It is called when state_ has been replaced as a whole; smaller
// changes, such as a mask, set just the parts they touch.
void Renderer2D::ApplyState() {
    glBindFramebuffer(GL_FRAMEBUFFER, state_.framebuffer);
    glViewport(0, 0, state_.width, state_.height);
    if (!state_.customProjection)
        state_.projection = Mat4::Ortho(0, state_.logicalWidth, 0, state_.logicalHeight);
    if (state_.scissorOn) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(state_.scissor[0], state_.scissor[1], state_.scissor[2], state_.scissor[3]);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    // Drawing passes where the stencil value equals the number of stencil masks in force. A
    // cleared buffer holds 0, so at level 0 the test lets everything through.
    glStencilFunc(GL_EQUAL, state_.stencilLevel, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

// Drops vertices and saved targets left from before and starts from a fresh state. Sizes are at
// least 1, so the projection and the pixel scale never divide by zero.
void Renderer2D::BeginFrame(const FrameInfo& frame) {
    stats_.quads = stats_.drawCalls = stats_.stencilMasks = stats_.scissorMasks = 0;
    stats_.textGlyphs = 0;
    vertices_.clear();
    batchTexture_ = 0;
    savedTargets_.clear();
    state_ = TargetState{};
    state_.width = std::max(1, frame.framebufferWidth);
    state_.height = std::max(1, frame.framebufferHeight);
    state_.logicalWidth =
        frame.logicalWidth > 0 ? frame.logicalWidth : static_cast<float>(state_.width);
    state_.logicalHeight =
        frame.logicalHeight > 0 ? frame.logicalHeight : static_cast<float>(state_.height);
    // Must come before the clear, because glClear acts on the bound framebuffer and obeys the
    // scissor test and the write masks.
    ApplyState();
    glClearStencil(0);
    if (frame.clearFrame) {
        Color c = Premultiplied(frame.clear);
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        // The stencil is cleared even when the picture is kept, since mask levels count up from 0
        // again.
        glClear(GL_STENCIL_BUFFER_BIT);
    }
}

// Closes render targets left open, so the frame ends in its own framebuffer. Masks still pushed
// are simply dropped; the next BeginFrame clears their stencil levels.
void Renderer2D::EndFrame() {
    Flush();
    while (!savedTargets_.empty()) EndTarget();
    state_.masks.clear();
    ++stats_.frames;
    textures_.EndFrame();
    text_->EndFrame();
}

// Draws what is queued as one call and empties the queue; with nothing queued it costs nothing, so
// callers can flush freely before a state change.
void Renderer2D::Flush() {
    if (vertices_.empty()) return;
    // Glyphs rasterised since the last draw call go up in one call per page, before the
    // draw that needs them.
    atlas_.Upload();
    glUseProgram(program_);
    glUniformMatrix4fv(uProjection_, 1, GL_FALSE, &state_.projection.m[0][0]);
    glUniform1i(uTexture_, 0);
    glUniform1i(uStencilPass_, stencilPass_ ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    // Bound after the atlas upload, which works on textures of its own and could otherwise leave
    // one of them bound here.
    glBindTexture(GL_TEXTURE_2D, batchTexture_ ? batchTexture_ : white_.id);
    glBindVertexArray(vao_);
    // The vertex array has to be bound by now, because growing may rebind the index buffer.
    ReserveQuads(vertices_.size() / 4);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                    vertices_.data());
    // Four vertices make six indices: a batch of 12 vertices draws 18.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_INT,
                   nullptr);
    glBindVertexArray(0);
    ++stats_.drawCalls;
    vertices_.clear();
    batchTexture_ = 0;
}

// Appends one quad to the batch. Corners, uv and local must use the same order around the quad,
// which the index pattern relies on.
void Renderer2D::Emit(const Vec4 corners[4], const float uv[4][2], Color color,
                      const float local[4][2], float halfW, float halfH, float radius, float border,
                      float softness, Mode mode, const Texture& texture) {
    // Solid quads sample no texture, so they join any batch: solid, A, solid, A is one draw call,
    // while A, B, A is three.
    if (mode != kSolid) {
        if (batchTexture_ && batchTexture_ != texture.id) Flush();
        batchTexture_ = texture.id;
    }
    if (vertices_.size() + 4 > kMaxQuads * 4) {
        // Flush resets batchTexture_, yet the quad about to be added still needs the texture
        // chosen above.
        unsigned keep = batchTexture_;
        Flush();
        batchTexture_ = keep;
    }
    Color c = Premultiplied(color);
    // Colour, shape and mode are repeated in each vertex, which lets quads of different looks
    // share a draw call. The mode travels as a float, and the shader tells the kinds apart at 0.5
    // and 1.5.
    for (int i = 0; i < 4; ++i) {
        vertices_.push_back({corners[i].x, corners[i].y, corners[i].z, corners[i].w, uv[i][0],
                             uv[i][1], c.r, c.g, c.b, c.a, local[i][0], local[i][1], halfW, halfH,
                             radius, border, softness, static_cast<float>(mode)});
    }
}

// Turns a quad into corners, texture coordinates and positions relative to its centre, the origin
// the shader's rounded box distance is measured from.
void Renderer2D::AddQuad(const Quad& quad, Mode mode) {
    RectF r = quad.rect;
    float halfW = std::fabs(r.width) / 2, halfH = std::fabs(r.height) / 2;
    float grow = std::max(0.0f, quad.softness);
    // Geometry: the shape plus room for the soft edge.
    float x0 = r.x - grow, y0 = r.y - grow, x1 = r.x + r.width + grow, y1 = r.y + r.height + grow;
    float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    const float px[4] = {x0, x1, x1, x0};
    const float py[4] = {y0, y0, y1, y1};
    Vec4 corners[4];
    float local[4][2], uv[4][2];
    // uv (0, 0) is the top-left of the picture; the quad's top edge is y1.
    float u0 = quad.uv.x, u1 = quad.uv.x + quad.uv.width;
    float vTop = quad.uv.y, vBottom = quad.uv.y + quad.uv.height;
    // Textures stored bottom row first need v mirrored: a part from 0 to 0.25 becomes 1 to 0.75.
    if (quad.texture.bottomUp) {
        vTop = 1 - vTop;
        vBottom = 1 - vBottom;
    }
    for (int i = 0; i < 4; ++i) {
        corners[i] = quad.transform.Apply(px[i], py[i]);
        local[i][0] = px[i] - cx;
        local[i][1] = py[i] - cy;
        // Corners pushed out for a soft edge get proportionally extended coordinates, so the
        // picture keeps its size: with width 100 and softness 10 the fractions run from -0.1 to
        // 1.1. A zero size would divide by zero, hence the test.
        float fx = r.width != 0 ? (px[i] - r.x) / r.width : 0;
        float fy = r.height != 0 ? (py[i] - r.y) / r.height : 0;
        uv[i][0] = u0 + (u1 - u0) * fx;
        uv[i][1] = vBottom + (vTop - vBottom) * fy;
    }
    // A radius beyond half the shorter side would break the distance function: a 100 by 40
    // rectangle asking for 50 gets 20.
    float radius = std::clamp(quad.cornerRadius, 0.0f, std::min(halfW, halfH));
    if (!quad.smoothEdges) {
        // Every pixel the rasteriser covers is fully inside, as for glyphs.
        for (auto& l : local) l[0] = l[1] = 0;
        halfW = halfH = 1e6f;
        radius = 0;
    }
    Emit(corners, uv, quad.color, local, halfW, halfH, radius, std::max(0.0f, quad.borderWidth),
         grow, mode, quad.texture);
}

// Empty or fully transparent quads are neither counted nor queued. Negative sizes are let through;
// AddQuad takes their absolute value for the shape.
void Renderer2D::DrawQuad(const Quad& quad) {
    if (quad.rect.width == 0 || quad.rect.height == 0) return;
    if (quad.color.a <= 0) return;
    ++stats_.quads;
    AddQuad(quad, quad.texture ? (quad.texture.coverage ? kCoverage : kTextured) : kSolid);
}

// Writes a mask's shape to the stencil buffer only. The caller sets the stencil function and
// operation, and must have flushed already, or earlier quads would be drawn into the mask.
void Renderer2D::DrawMaskShape(const Mask& mask) {
    Quad q;
    q.rect = mask.rect;
    q.transform = mask.transform;
    q.cornerRadius = mask.cornerRadius;
    stencilPass_ = true;
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    AddQuad(q, kSolid);
    // Has to run while colour writes are off and stencilPass_ is set: it passes that flag to the
    // shader, which then discards pixels less than half covered, such as those outside rounded
    // corners.
    Flush();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    stencilPass_ = false;
}

// Queued quads are drawn first, under the clip they were given. The entry then keeps what PopMask
// needs to undo this mask: the old scissor box, or the shape to draw again.
void Renderer2D::PushMask(const Mask& mask) {
    Flush();
    MaskEntry entry;
    entry.mask = mask;
    entry.hadScissor = state_.scissorOn;
    std::copy_n(state_.scissor, 4, entry.previous);

    // An axis-aligned rectangle in frame space clips with the scissor box; anything else
    // (rotation, rounded corners, perspective) through the stencil buffer.
    const RectF& r = mask.rect;
    // Listed around the outline, so that neighbours in the array share an edge.
    Vec4 c[4] = {mask.transform.Apply(r.x, r.y), mask.transform.Apply(r.x + r.width, r.y),
                 mask.transform.Apply(r.x + r.width, r.y + r.height),
                 mask.transform.Apply(r.x, r.y + r.height)};
    // With a custom projection, frame coordinates no longer map to pixels by a plain scale, so the
    // scissor box cannot be computed from them.
    bool axisAligned = !state_.customProjection && mask.cornerRadius <= 0;
    for (int i = 0; i < 4 && axisAligned; ++i) {
        const Vec4& a = c[i];
        const Vec4& b = c[(i + 1) % 4];
        // Each edge must keep x or y constant, so a quarter turn still qualifies while a 45 degree
        // turn does not. A w other than 1 means perspective.
        if (!Near(a.w, 1) || !(Near(a.x, b.x) || Near(a.y, b.y))) axisAligned = false;
    }
    if (axisAligned) {
        float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
        for (const auto& p : c) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        // A pixel is inside when its centre is: round the edges to the pixel grid.
        int x0 = static_cast<int>(std::lround(minX * PixelScaleX()));
        // At a pixel scale of 2, an edge at 10.2 falls on 20.4 and rounds to pixel 20.
        int x1 = static_cast<int>(std::lround(maxX * PixelScaleX()));
        int y0 = static_cast<int>(std::lround(minY * PixelScaleY()));
        int y1 = static_cast<int>(std::lround(maxY * PixelScaleY()));
        // Intersects with the box in force, which is stored as position and size: a mask from x 50
        // to 150 inside a box 100 wide from 0 keeps 50 to 100.
        if (state_.scissorOn) {
            x0 = std::max(x0, state_.scissor[0]);
            y0 = std::max(y0, state_.scissor[1]);
            x1 = std::min(x1, state_.scissor[0] + state_.scissor[2]);
            y1 = std::min(y1, state_.scissor[1] + state_.scissor[3]);
        }
        entry.scissor[0] = x0;
        entry.scissor[1] = y0;
        // Masks that do not overlap would give a negative size, which glScissor rejects; 0 clips
        // everything.
        entry.scissor[2] = std::max(0, x1 - x0);
        entry.scissor[3] = std::max(0, y1 - y0);
        state_.scissorOn = true;
        std::copy_n(entry.scissor, 4, state_.scissor);
        glEnable(GL_SCISSOR_TEST);
        glScissor(entry.scissor[0], entry.scissor[1], entry.scissor[2], entry.scissor[3]);
        ++stats_.scissorMasks;
    } else {
        entry.stencil = true;
        // Pixels inside every mask so far go one level up.
        glStencilFunc(GL_EQUAL, state_.stencilLevel, 0xFF);
        // With two nested stencil masks, pixels inside both hold 2 and pixels inside just the
        // outer one hold 1. Testing for the current level while drawing keeps the inner mask from
        // marking pixels outside the outer one.
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        DrawMaskShape(mask);
        // Raised after the shape is drawn, because that draw still has to test against the old
        // level.
        ++state_.stencilLevel;
        glStencilFunc(GL_EQUAL, state_.stencilLevel, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        ++stats_.stencilMasks;
    }
    state_.masks.push_back(entry);
}

// Undoes the latest mask; a pop without a push is ignored. Queued quads go out first, while the
// mask still clips them.
void Renderer2D::PopMask() {
    if (state_.masks.empty()) return;
    Flush();
    MaskEntry entry = state_.masks.back();
    state_.masks.pop_back();
    if (entry.stencil) {
        glStencilFunc(GL_EQUAL, state_.stencilLevel, 0xFF);
        // Drawing the same shape again lowers its pixels by one level and leaves the outer masks
        // intact, without clearing the buffer. It has to cover the same pixels as at the push, so
        // the projection must be the same as it was then.
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
        DrawMaskShape(entry.mask);
        --state_.stencilLevel;
        glStencilFunc(GL_EQUAL, state_.stencilLevel, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    } else {
        // The saved box is already the intersection of the outer scissor masks, so nothing is
        // recomputed.
        state_.scissorOn = entry.hadScissor;
        std::copy_n(entry.previous, 4, state_.scissor);
        if (state_.scissorOn) {
            glScissor(state_.scissor[0], state_.scissor[1], state_.scissor[2], state_.scissor[3]);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    }
}

// Places a glyph bitmap so that one texel covers one raster pixel. At rs 2, a pen at 10.5 and a
// left bearing of 3 give (21 + 3) / 2 = 12 in layout units.
void Renderer2D::EmitGlyph(const AtlasGlyph& a, float penX, float baseline, float rs,
                           const Mat4& transform, Color color) {
    // penX and baseline are on the raster grid of the glyph's local space (the bitmap holds
    // any subpixel phase), so stems stay sharp.
    float x0 = (penX * rs + static_cast<float>(a.left)) / rs;
    // The baseline is rounded to a whole raster pixel: 20.3 at rs 2 is 40.6 and becomes 41. The y
    // axis points up, so the bitmap hangs down from this top edge.
    float y1 = (std::round(baseline * rs) + static_cast<float>(a.top)) / rs;
    float x1 = x0 + static_cast<float>(a.width) / rs;
    float y0 = y1 - static_cast<float>(a.height) / rs;
    const float px[4] = {x0, x1, x1, x0};
    const float py[4] = {y0, y0, y1, y1};
    // The corners start at the bottom, while v counts from the top of the page, so the first two
    // take v1.
    const float uv[4][2] = {{a.u0, a.v1}, {a.u1, a.v1}, {a.u1, a.v0}, {a.u0, a.v0}};
    const float local[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    Vec4 corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = transform.Apply(px[i], py[i]);
    Emit(corners, uv, color, local, 1e6f, 1e6f, 0, 0, 0, kCoverage, a.page);
}

// Shared by DrawText and PrepareText, so both ask the atlas for the same bitmaps. Get fills only
// the page's CPU copy; the Flush that draws the glyph uploads it first. Glyphs without ink have no
// page and are skipped.
template <typename Fn>
void Renderer2D::ForEachGlyph(const TextLayout& layout, Fn&& fn) {
    ForEachGlyphRaster(
        layout, GlyphAtlas::kSubpixelSteps,
        [&](const PositionedGlyph& g, float rasterSize, int phase, float penX, float rs) {
            const AtlasGlyph& a = atlas_.Get(g.face, g.glyph, rasterSize, phase);
            if (a.page) fn(a, penX, g.y, rs);
        });
}

// textGlyphs counts glyphs actually emitted, so spaces are left out, whereas the null renderer
// counts the whole layout.
void Renderer2D::DrawText(const TextLayout& layout, const Mat4& transform, Color color) {
    if (color.a <= 0 || layout.glyphs.empty()) return;
    ForEachGlyph(layout, [&](const AtlasGlyph& a, float penX, float baseline, float rs) {
        EmitGlyph(a, penX, baseline, rs, transform, color);
        ++stats_.textGlyphs;
    });
}

// The callback is empty because looking a glyph up already rasterises it. Nothing is queued, so
// the batch is not broken.
void Renderer2D::PrepareText(const TextLayout& layout) {
    ForEachGlyph(layout, [](const AtlasGlyph&, float, float, float) {});
}

// Works out bitmap and position without touching an atlas, so both renderers can use it. It fails,
// leaving `out` unchanged, when there is no icon font, no glyph for the codepoint or no positive
// size.
bool PlaceIcon(FontLibrary& fonts, char32_t codepoint, const RectF& rect, float size,
               float pixelScale, IconPlacement& out) {
    const FontFace* face = fonts.Icons();
    if (!face) return false;
    std::uint32_t glyph = face->GlyphIndex(codepoint);
    if (!glyph) return false;
    float px = size > 0 ? size : std::min(rect.width, rect.height);
    if (px <= 0) return false;
    // Caps the bitmap at kMaxGlyphRasterSize: 24 units at scale 2 rasterise at 48 pixels, but 400
    // units at scale 2 get a scale of 1.28 and 512 pixels.
    const float rs = std::min(pixelScale, kMaxGlyphRasterSize / px);
    out.key = {face, glyph, px * rs, 0};
    out.rasterScale = rs;
    // Each icon is drawn within an em square from the font's descender to its ascender;
    // that square is centred in the rectangle.
    float emTop = face->Ascender(px), emBottom = face->Descender(px);
    // Snapped to whole raster pixels, because icons are rasterised with phase 0 only: 8.3 at scale
    // 2 is 16.6, rounds to 17 and gives 8.5.
    out.penX = std::round((rect.x + rect.width / 2 - px / 2) * rs) / rs;
    // With an ascender of 22, a descender of -2 and a rectangle from y 0 to 24, the baseline is 12
    // - 10 = 2, and the em square fills 0 to 24.
    out.baseline = rect.y + rect.height / 2 - (emTop + emBottom) / 2;
    return true;
}

// Rasterises the icon if needed and returns its atlas entry, or null when it cannot be placed or
// has no ink; the output arguments are set only on success.
const AtlasGlyph* Renderer2D::IconGlyph(char32_t codepoint, const RectF& rect, float size,
                                        float& penX, float& baseline, float& rs) {
    IconPlacement p;
    if (!PlaceIcon(text_->fonts(), codepoint, rect, size, std::max(PixelScaleX(), PixelScaleY()),
                   p))
        return nullptr;
    const AtlasGlyph& a = atlas_.Get(p.key.face, p.key.glyph, p.key.rasterSize);
    if (!a.page) return nullptr;
    penX = p.penX;
    baseline = p.baseline;
    rs = p.rasterScale;
    return &a;
}

// An icon counts as a quad in the statistics, not as a text glyph.
void Renderer2D::DrawIcon(char32_t codepoint, const RectF& rect, const Mat4& transform, Color color,
                          float size) {
    if (color.a <= 0) return;
    float penX = 0, baseline = 0, rs = 1;
    const AtlasGlyph* a = IconGlyph(codepoint, rect, size, penX, baseline, rs);
    if (!a) return;
    ++stats_.quads;
    EmitGlyph(*a, penX, baseline, rs, transform, color);
}

// The result is dropped on purpose: the lookup has put the bitmap in the atlas, where DrawIcon
// with the same arguments finds it.
void Renderer2D::PrepareIcon(char32_t codepoint, const RectF& rect, float size) {
    float penX = 0, baseline = 0, rs = 1;
    IconGlyph(codepoint, rect, size, penX, baseline, rs);
}

// The projection is one uniform per draw call, so quads queued under the old one must go out
// first. Until ResetProjection, new masks use the stencil buffer.
void Renderer2D::SetProjection(const Mat4& projection) {
    Flush();
    state_.projection = projection;
    state_.customProjection = true;
}

void Renderer2D::ResetProjection() {
    Flush();
    state_.customProjection = false;
    state_.projection = Mat4::Ortho(0, state_.logicalWidth, 0, state_.logicalHeight);
}

// Saves the whole state, masks included, and starts a fresh one, so outer masks do not clip the
// target. Targets may nest; each needs its own EndTarget.
void Renderer2D::BeginTarget(RenderTarget& target, Color clear, bool clearTarget) {
    Flush();
    savedTargets_.push_back(state_);
    state_ = TargetState{};
    state_.framebuffer = target.framebuffer();
    state_.width = target.width();
    state_.height = target.height();
    state_.logicalWidth = static_cast<float>(target.width());
    state_.logicalHeight = static_cast<float>(target.height());
    ApplyState();
    glClearStencil(0);
    if (clearTarget) {
        Color c = Premultiplied(clear);
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        glClear(GL_STENCIL_BUFFER_BIT);
    }
}

// Flushes into the target while its state is still current, then returns to the outer one. The
// outer framebuffer kept its stencil contents, so its masks go on clipping without being drawn
// again.
void Renderer2D::EndTarget() {
    if (savedTargets_.empty()) return;
    Flush();
    state_ = savedTargets_.back();
    savedTargets_.pop_back();
    ApplyState();
}

// Flushes only if the picture is known under another generation. New and unchanged pictures leave
// the batch whole.
Texture Renderer2D::PictureTexture(const void* identity, std::uint64_t generation,
                                   const PixelView& pixels) {
    // Replacing a picture deletes its old texture, which a pending batch may still name.
    if (textures_.Find(identity) && !textures_.Current(identity, generation)) Flush();
    return textures_.Get(identity, generation, pixels);
}

void Renderer2D::ReleasePicture(const void* identity) {
    // A pending batch may still name the texture.
    Flush();
    textures_.Release(identity);
}

// Reads the current target, so between BeginTarget and EndTarget it returns that target's picture
// and not the frame's.
Image Renderer2D::Screenshot() {
    Flush();
    return ReadFramebuffer(state_.framebuffer, state_.width, state_.height);
}

}  // namespace gfx
