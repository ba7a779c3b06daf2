/*
 * Draws a scene's draw list through the renderer, and tells beforehand whether a new frame could
 * differ from the last one drawn. NeedsRender and Render both fetch the list and find the focused
 * field before they hash, because Signature reads what those two steps store; Render keeps the
 * hash for the next comparison. A frame then prepares screen text, draws world-space groups
 * through the cameras and puts the screen groups on top. While a group is drawn, activeClips_
 * mirrors the masks pushed on the renderer, so both must change together. Pictures and render
 * targets outlive a frame and are dropped when dead or long unused.
 */
#include "gfx/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <type_traits>

#include "host/Canvas.h"
#include "host/EventSystem.h"
#include "host/Graphics.h"
#include "host/InputField.h"
#include "host/Scene.h"
#include "host/SceneComponents.h"
#include "host/Time.h"
#include "host/ViewObject.h"
#include "platform/Utf8.h"

namespace gfx {
namespace {

// Targets nobody asked for during this many frames are freed.
constexpr std::uint64_t kTargetEvictFrames = 120;

// The sum is evaluated from the left in 64 bits, so even the largest 32-bit version does not wrap
// to 0 when 1 is added.
std::uint64_t Generation(std::uint64_t id, std::uint32_t version) {
    // Mixes the picture id and its version (splitmix64), never 0.
    std::uint64_t z = id * 0x9E3779B97F4A7C15ull + version + 1;
    // Each step can be undone in 64-bit arithmetic, so different sums stay different; only a
    // result of 0 is folded onto 1.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z ? z : 1;
}

// Length of the transform's x axis on screen: how many frame pixels one local unit covers.
float AxisScale(const host::Mat4& m) {
    // Row 0 of the matrix is where the local x axis lands. A collapsed axis (length 1e-4 or less)
    // counts as 1, so text is not rasterised at a scale of zero.
    float s = std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1]);
    return s > 1e-4f ? s : 1.0f;
}

// Relies on the anchors being numbered row by row, three to a row from the top. Value 5 gives 5 %
// 3 = 2, Right, here and 5 / 3 = 1, Middle, in VOf.
HAlign HOf(host::TextAnchor a) {
    switch (static_cast<int>(a) % 3) {
        case 0:
            return HAlign::Left;
        case 1:
            return HAlign::Center;
        default:
            return HAlign::Right;
    }
}

VAlign VOf(host::TextAnchor a) {
    switch (static_cast<int>(a) / 3) {
        case 0:
            return VAlign::Upper;
        case 1:
            return VAlign::Middle;
        default:
            return VAlign::Lower;
    }
}

bool IsBold(host::FontStyle s) {
    return s == host::FontStyle::Bold || s == host::FontStyle::BoldAndItalic;
}

// 64-bit FNV-1a over the values a frame is drawn from.
class FrameHash {
  public:
    // Hashes the value's bytes, so 0.0 and -0.0 count as different, which costs at most a needless
    // redraw. Text has to come in as a string_view: a plain char pointer would pick the pointer
    // overload and be hashed by address.
    template <class T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    void Add(T v) { Bytes(&v, sizeof v); }
    void Add(const void* p) { Bytes(&p, sizeof p); }
    void Add(std::string_view s) {
        // The length goes in first so that neighbouring strings cannot trade characters unnoticed:
        // "ab" then "c" differs from "a" then "bc".
        Add(s.size());
        Bytes(s.data(), s.size());
    }
    void Add(const host::Color& c) { Add(c.r), Add(c.g), Add(c.b), Add(c.a); }
    void Add(const Color& c) { Add(c.r), Add(c.g), Add(c.b), Add(c.a); }
    void Add(const host::Rect& r) { Add(r.x), Add(r.y), Add(r.width), Add(r.height); }
    void Add(const host::PicturePtr& p) {
        // The address alone is not enough: a picture can change in place, which shows in its
        // version, or a new one can take a freed address, which shows in its id. Null adds only
        // the null pointer.
        Add(static_cast<const void*>(p.get()));
        if (p) Add(p->id()), Add(p->version()), Add(p->width()), Add(p->height());
    }
    std::uint64_t value() const { return h_; }

  private:
    void Bytes(const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            // Each byte is mixed into the running value, so the order of the Add calls matters:
            // two signatures compare only if they were built in the same sequence.
            h_ ^= b[i];
            h_ *= 0x100000001B3ull;
        }
    }
    std::uint64_t h_ = 0xCBF29CE484222325ull;
};

// Every field of a graphic that DrawObject (and PrepareGroup, DrawCaret) reads; `animating`
// is set by a render texture, which its camera fills anew every frame.
void AddGraphic(FrameHash& h, const host::Graphic& g, bool* animating) {
    h.Add(g.enabled());
    h.Add(g.color);
    h.Add(g.tint);
    if (const auto* text = dynamic_cast<const host::Text*>(&g)) {
        // The tags 1, 2, 3 and 0 keep the kinds of graphic apart, even where their fields happen
        // to hold the same bytes.
        h.Add(1);
        h.Add(std::string_view(text->text));
        h.Add(text->fontSize);
        h.Add(text->fontStyle);
        h.Add(text->alignment);
        h.Add(text->horizontalOverflow);
        h.Add(text->verticalOverflow);
        h.Add(text->lineSpacing);
        h.Add(std::string_view(text->font));
    } else if (const auto* image = dynamic_cast<const host::Image*>(&g)) {
        h.Add(2);
        h.Add(image->picture);
        h.Add(image->imageType);
        h.Add(image->preserveAspect);
        h.Add(image->fillAmount);
        h.Add(image->border);
        h.Add(image->cornerRadius);
        h.Add(image->outlineWidth);
        h.Add(image->outlineColor);
        h.Add(image->shadowSize);
        h.Add(image->shadowColor);
    } else if (const auto* raw = dynamic_cast<const host::RawImage*>(&g)) {
        h.Add(3);
        h.Add(raw->texture);
        h.Add(raw->uvRect);
        h.Add(raw->cornerRadius);
        if (const host::RenderTexturePtr& t = raw->renderTexture) {
            h.Add(static_cast<const void*>(t.get()));
            // A disabled graphic is not drawn, so its render texture must not keep the window
            // redrawing.
            if (g.enabled()) *animating = true;
        }
    } else {
        h.Add(0);
    }
}

}  // namespace

// The raster scale only travels along for the glyphs; the size stays in local units. The font name
// is not carried over, which is why callers deal with "Icons" before they ask for a layout.
TextStyle StyleOf(const host::Text& text, float rasterScale) {
    TextStyle s;
    s.size = static_cast<float>(text.fontSize);
    s.bold = IsBold(text.fontStyle);
    s.hAlign = HOf(text.alignment);
    s.vAlign = VOf(text.alignment);
    s.wrap = text.horizontalOverflow == host::Text::HorizontalOverflow::Wrap;
    s.truncate = text.verticalOverflow == host::Text::VerticalOverflow::Truncate;
    s.lineSpacing = text.lineSpacing;
    s.rasterScale = rasterScale;
    return s;
}

Mat4 CameraProjection(const host::Camera& camera, float aspect) {
    // Near is held at 0.001 or more and far is kept above it, because the depth terms of both
    // branches divide by f - n.
    const float n = std::max(1e-3f, camera.nearClipPlane);
    const float f = std::max(n + 1e-3f, camera.farClipPlane);
    Mat4 p;
    if (camera.orthographic) {
        // Half the height of the view: with a size of 5 and an aspect of 2, y from -5 to 5 and x
        // from -10 to 10 fill the target.
        const float h = std::max(1e-3f, camera.orthographicSize);
        p.m[0][0] = 1 / (h * aspect);
        p.m[1][1] = 1 / h;
        // Maps near to -1 and far to 1. With n = 1 and f = 3 the terms are 1 and -2, so z = 1
        // gives -1 and z = 3 gives 1.
        p.m[2][2] = 2 / (f - n);
        p.m[3][2] = -(f + n) / (f - n);
    } else {
        // The vertical angle in degrees. It is kept off 0 and 180, where the tangent is zero or
        // has no bound; at 90 degrees t is 1.
        const float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f) * 3.14159265f / 180.0f;
        const float t = 1 / std::tan(fov / 2);
        // Looking along +z: w = z, so points in front of the camera have w > 0.
        p.m[0][0] = t / aspect;
        p.m[1][1] = t;
        // Depth comes out as -1 to 1 after the division by w. With n = 1 and f = 3 the terms are 2
        // and -3: z = 1 gives -1 / 1 and z = 3 gives 3 / 3.
        p.m[2][2] = (f + n) / (f - n);
        p.m[2][3] = 1;
        p.m[3][2] = -2 * f * n / (f - n);
        p.m[3][3] = 0;
    }
    const host::ViewObject* eye = camera.viewObject();
    // The view undoes the camera's placement and is applied before the projection. A camera
    // without an object looks from the world origin.
    host::Mat4 view = eye ? eye->LocalToWorld().InverseAffine() : host::Mat4{};
    return p * ToGfx(view);
}

Texture SceneRenderer::PictureOf(const host::PicturePtr& p) {
    // An entry already present is left as it is. That is right only because Render clears expired
    // entries first: one left under a reused address would later release the live picture's
    // texture.
    pictures_.try_emplace(p.get(), p);
    return renderer_.PictureTexture(p.get(), Generation(p->id(), p->version()),
                                    PixelView{p->rgba().data(), p->width(), p->height()});
}

// The key of an expired entry is a dangling address. It serves here purely as the identity the
// texture was stored under and must not be dereferenced.
void SceneRenderer::ReleaseDeadPictures() {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (it->second.expired()) {
            renderer_.ReleasePicture(it->first);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Finds, creates or resizes the target kept for an id; null without a GPU or when creation fails.
// Cameras that fill a target and raw images that show it both come through here, and either use
// renews its lifetime. The map keeps ownership, so callers hold the pointer only within the frame.
RenderTarget* SceneRenderer::TargetFor(std::uint64_t id, int width, int height) {
    if (!gpu_) return nullptr;
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    TargetEntry& e = targets_[id];
    e.lastUsed = frame_;
    if (!e.target) {
        e.target = RenderTarget::Create(width, height);
    } else if (e.target->width() != width || e.target->height() != height) {
        e.target->Resize(width, height);
    }
    // A failed creation must not leave an empty entry behind. The erase ends the life of `e`,
    // hence the fresh lookup below.
    if (!e.target) targets_.erase(id);
    auto it = targets_.find(id);
    return it == targets_.end() ? nullptr : it->second.target.get();
}

// Needs list_ and the caret fields to be current. `animating` is overwritten rather than added to,
// and tells the caller that an equal hash does not prove an equal picture.
std::uint64_t SceneRenderer::Signature(const SceneFrame& frame, bool* animating) const {
    FrameHash h;
    h.Add(frame.framebufferWidth);
    h.Add(frame.framebufferHeight);
    h.Add(frame.logicalWidth);
    h.Add(frame.logicalHeight);
    h.Add(frame.pixelRatio);
    h.Add(frame.clear);
    // Geometry (transforms, rectangles, the screen and canvas scale), activation, sibling
    // order and components: all bump the layout version.
    h.Add(host::ViewObject::LayoutVersion());
    bool anim = false;
    for (const host::DrawGroup& group : list_->groups()) {
        h.Add(static_cast<const void*>(group.canvas));
        h.Add(group.worldSpace);
        h.Add(group.first);
        h.Add(group.count);
        // World-space groups are seen through cameras, whose lens settings and background are not
        // hashed here, so their presence alone asks for a redraw every frame.
        anim = anim || group.worldSpace;
    }
    for (const host::ClipNode& clip : list_->clips()) {
        h.Add(static_cast<const void*>(clip.mask));
        h.Add(clip.parent);
        const auto* image = clip.mask->GetComponent<host::Image>();
        // The radius is read from the mask's image just as SyncMasks does; -1 tells a missing
        // image from one with square corners.
        h.Add(image ? image->cornerRadius : -1.0f);
    }
    for (const host::DrawItem& item : list_->items()) {
        const host::ViewObject* o = item.object;
        h.Add(static_cast<const void*>(o));
        h.Add(item.clip);
        h.Add(o->isRect());
        if (const auto* mask = o->GetComponent<host::Mask>()) {
            h.Add(mask->enabled());
            h.Add(mask->showMaskGraphic);
        }
        if (const auto* graphic = o->GetComponent<host::Graphic>()) {
            AddGraphic(h, *graphic, &anim);
        } else {
            h.Add(-1);
        }
    }
    // Without a focused label the null pointer is all that is added, as the other caret fields may
    // then be left over from an earlier focus. With one, the visibility flag changes the hash at
    // every blink, which is what gets the blink drawn.
    h.Add(static_cast<const void*>(caretText_));
    if (caretText_) {
        h.Add(caretIndex_);
        h.Add(compositionStart_);
        h.Add(compositionEnd_);
        h.Add(caretVisible_);
    }
    *animating = anim;
    return h.value();
}

bool SceneRenderer::NeedsRender(host::Scene& scene, const SceneFrame& frame) {
    // Nothing has been drawn before the first Render, and after an animated frame the stored hash
    // proves nothing.
    if (frame_ == 0 || drawnAnimating_) return true;
    list_ = &scene.events().drawList();
    // This may restart the caret's blink. Render calls it again for the same frame, which does no
    // harm: the second call finds nothing changed and keeps the start time.
    FindFocusedField(scene);
    bool animating = false;
    const std::uint64_t signature = Signature(frame, &animating);
    return animating || signature != drawnSignature_;
}

void SceneRenderer::Render(host::Scene& scene, const SceneFrame& frame) {
    // Counted before any target is requested, so TargetFor stamps this frame's number.
    ++frame_;
    // Before anything is drawn: a new picture may now live at a dead one's address.
    ReleaseDeadPictures();
    list_ = &scene.events().drawList();
    FindFocusedField(scene);
    // Fills both values the next NeedsRender goes by, from the same state this frame is drawn
    // from.
    drawnSignature_ = Signature(frame, &drawnAnimating_);
    FrameInfo info;
    info.framebufferWidth = frame.framebufferWidth;
    info.framebufferHeight = frame.framebufferHeight;
    info.logicalWidth = frame.logicalWidth;
    info.logicalHeight = frame.logicalHeight;
    info.clear = frame.clear;
    renderer_.BeginFrame(info);
    // The screen's text first: every glyph the frame needs is rasterised before its first
    // draw call, so new glyphs go up to the atlas once.
    for (const host::DrawGroup& group : list_->groups()) {
        // Must use the scale DrawGroup is given below, or the glyphs prepared here would not be
        // the ones drawn.
        if (!group.worldSpace) PrepareGroup(group, frame.pixelRatio);
    }

    // Cameras first: those with a target texture fill their render targets, the main camera
    // draws world-space canvases behind the screen canvases.
    bool anyWorld = std::any_of(list_->groups().begin(), list_->groups().end(),
                                [](const host::DrawGroup& g) { return g.worldSpace; });
    if (anyWorld) {
        host::Camera* main = nullptr;
        for (host::Camera* camera : scene.FindObjectsOfType<host::Camera>()) {
            if (!camera->enabled()) continue;
            if (host::RenderTexturePtr t = camera->targetTexture) {
                RenderTarget* target = TargetFor(t->id(), t->width(), t->height());
                // A camera whose target cannot be had is skipped; it does not fall through to
                // become the main camera.
                if (!target) continue;
                renderer_.BeginTarget(*target, ToGfx(camera->backgroundColor));
                // The aspect comes from the texture's own size, not the window's, and the pixel
                // ratio is 1 because the texture is measured in its own pixels.
                DrawWorld(scene, *camera, static_cast<float>(t->width()) / std::max(1, t->height()),
                          1);
                renderer_.EndTarget();
            } else if (!main) {
                // The first enabled camera without a target texture is the main one; later ones
                // draw nothing.
                main = camera;
            }
        }
        if (main) {
            DrawWorld(scene, *main, frame.logicalWidth / std::max(1.0f, frame.logicalHeight),
                      frame.pixelRatio);
        }
    }
    // Drawn after the cameras, so screen canvases cover the world and their raw images show
    // targets filled in this same frame.
    for (const host::DrawGroup& group : list_->groups()) {
        if (!group.worldSpace) DrawGroup(group, frame.pixelRatio);
    }
    renderer_.EndFrame();

    for (auto it = targets_.begin(); it != targets_.end();) {
        // lastUsed never exceeds frame_, so the unsigned difference cannot wrap. A target last
        // used in frame 10 survives frame 130 and is freed at the end of frame 131; frames that
        // were not rendered do not count.
        if (frame_ - it->second.lastUsed > kTargetEvictFrames) {
            it = targets_.erase(it);
        } else {
            ++it;
        }
    }
}

void SceneRenderer::DrawWorld(host::Scene&, host::Camera& camera, float aspect, float pixelRatio) {
    // Stays in force for every world-space group and has to be reset afterwards, since screen
    // groups rely on the frame's own projection.
    renderer_.SetProjection(CameraProjection(camera, aspect));
    for (const host::DrawGroup& group : list_->groups()) {
        if (group.worldSpace) DrawGroup(group, pixelRatio);
    }
    renderer_.ResetProjection();
}

void SceneRenderer::DrawGroup(const host::DrawGroup& group, float pixelRatio) {
    const auto& items = list_->items();
    for (int i = group.first; i < group.first + group.count; ++i) {
        SyncMasks(items[i].clip);
        DrawObject(items[i], pixelRatio);
    }
    // Leaves no mask behind, because the next group may be drawn with another projection or into
    // another target.
    PopAllMasks();
}

// Makes the pushed masks equal the chain of `clip`: pops what is not an ancestor of it and
// pushes what is missing, outermost first.
void SceneRenderer::SyncMasks(int clip) {
    const auto& clips = list_->clips();
    std::vector<int> chain;
    // A negative index ends the walk, so an item without a clip gets an empty chain and every mask
    // is popped. Otherwise, with 0, 1, 2 pushed and a clip 4 whose parent is 0, the chain is 0, 4:
    // 2 and 1 are popped, 0 stays and 4 is pushed.
    for (int c = clip; c >= 0; c = clips[c].parent) chain.push_back(c);
    std::reverse(chain.begin(), chain.end());
    size_t common = 0;
    while (common < chain.size() && common < activeClips_.size() &&
           chain[common] == activeClips_[common])
        ++common;
    while (activeClips_.size() > common) {
        renderer_.PopMask();
        activeClips_.pop_back();
    }
    for (size_t k = common; k < chain.size(); ++k) {
        const host::ClipNode& node = clips[chain[k]];
        const host::ViewObject* o = node.mask;
        Mask mask;
        mask.rect = ToGfx(node.rect);
        mask.transform = ToGfx(node.world);
        // The mask takes its rounding from the image on the same object, whether or not that image
        // is enabled.
        if (auto* image = o->GetComponent<host::Image>()) mask.cornerRadius = image->cornerRadius;
        renderer_.PushMask(mask);
        activeClips_.push_back(chain[k]);
    }
}

void SceneRenderer::PopAllMasks() {
    while (!activeClips_.empty()) {
        renderer_.PopMask();
        activeClips_.pop_back();
    }
}

// The graphic an object draws; null when it draws nothing (no rectangle, no enabled graphic,
// a mask that hides its own graphic). What this and the Draw* functions below read, Signature
// (through AddGraphic) reads as well: a field drawn but not summarised there would leave the
// window showing its old value until something else changes.
static host::Graphic* DrawnGraphic(host::ViewObject* object) {
    if (!object->isRect()) return nullptr;
    host::Graphic* graphic = object->GetComponent<host::Graphic>();
    if (!graphic || !graphic->enabled()) return nullptr;
    if (auto* mask = object->GetComponent<host::Mask>();
        mask && mask->enabled() && !mask->showMaskGraphic)
        return nullptr;
    return graphic;
}

void SceneRenderer::PrepareGroup(const host::DrawGroup& group, float pixelRatio) {
    const auto& items = list_->items();
    for (int i = group.first; i < group.first + group.count; ++i) {
        // The cast of a null graphic is null too, so the test below covers hidden objects as well
        // as other kinds of graphic. The conditions for skipping match DrawLabel's.
        auto* text = dynamic_cast<host::Text*>(DrawnGraphic(items[i].object));
        if (!text || text->text.empty() || text->EffectiveColor().a <= 0) continue;
        const RectF rect = ToGfx(items[i].rect);
        if (text->font == "Icons") {
            renderer_.PrepareIcon(std::string_view(text->text), rect,
                                  static_cast<float>(text->fontSize));
        } else if (auto layout = LabelLayout(*text, rect, AxisScale(items[i].world) * pixelRatio)) {
            renderer_.PrepareText(*layout);
        }
    }
}

// Preparing, drawing and placing the caret all get their layout here, so they agree on line breaks
// and glyph positions. The result can be null.
std::shared_ptr<const TextLayout> SceneRenderer::LabelLayout(const host::Text& text,
                                                             const RectF& rect, float rasterScale) {
    return renderer_.text().Layout(text.text, StyleOf(text, rasterScale), rect.width, rect.height);
}

void SceneRenderer::DrawObject(const host::DrawItem& item, float pixelRatio) {
    host::Graphic* graphic = DrawnGraphic(item.object);
    if (!graphic) return;
    const host::Mat4& world = item.world;
    const RectF rect = ToGfx(item.rect);
    const Mat4 transform = ToGfx(world);
    if (auto* text = dynamic_cast<host::Text*>(graphic)) {
        DrawLabel(*text, rect, transform, AxisScale(world) * pixelRatio);
        // Follows the label so that the caret lies on top, under the same masks. It does not
        // depend on DrawLabel having drawn anything: an empty field can still show its caret.
        if (text == caretText_) DrawCaret(*text, rect, transform, AxisScale(world) * pixelRatio);
    } else if (auto* image = dynamic_cast<host::Image*>(graphic)) {
        DrawImage(*image, rect, transform);
    } else if (auto* raw = dynamic_cast<host::RawImage*>(graphic)) {
        DrawRawImage(*raw, rect, transform);
    }
}

// Works out the final rectangle first, then draws shadow, body and outline in that order, each
// over the one before. Without a usable picture the body is a plain coloured quad.
void SceneRenderer::DrawImage(const host::Image& image, const RectF& box, const Mat4& transform) {
    const Color color = ToGfx(image.EffectiveColor());
    RectF rect = box;
    Quad q;
    q.transform = transform;
    q.color = color;
    q.cornerRadius = image.cornerRadius;
    if (const host::PicturePtr& p = image.picture; p && p->width() > 0 && p->height() > 0) {
        q.texture = PictureOf(p);
        if (image.preserveAspect) {
            const float pa = static_cast<float>(p->width()) / p->height();
            const float ra = rect.width / std::max(1e-3f, rect.height);
            // The picture is fitted inside the box and centred. A 200 x 100 picture in a 100 x 100
            // box has pa = 2 and ra = 1, so it becomes 50 high and moves up by 25.
            if (pa > ra) {
                const float h = rect.width / pa;
                rect.y += (rect.height - h) / 2;
                rect.height = h;
            } else {
                const float w = rect.height * pa;
                rect.x += (rect.width - w) / 2;
                rect.width = w;
            }
        }
    }
    if (image.imageType == host::Image::Type::Filled) {
        // Rectangle and uv shrink together, so the right part is cut off instead of the picture
        // being squeezed: 0.25 of a width of 80 leaves 20 and a quarter of the uv. It follows the
        // aspect fit, so the fraction is of the fitted picture.
        const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
        rect.width *= fill;
        q.uv.width *= fill;
    }
    if (rect.Empty()) return;
    q.rect = rect;
    if (image.shadowSize > 0 && image.shadowColor.a > 0) {
        Color shadow = ToGfx(image.shadowColor);
        // Fades the shadow with the image. It is offset downwards by 0.35 of its size, 3.5 units
        // for a size of 10.
        shadow.a *= image.tint.a * image.color.a;
        renderer_.DrawShadow(rect, transform, image.cornerRadius, image.shadowSize,
                             {0, -image.shadowSize * 0.35f}, shadow);
    }
    if (color.a > 0) {
        if (image.imageType == host::Image::Type::Sliced && q.texture)
            DrawSliced(image, q);
        else
            renderer_.DrawQuad(q);
    }
    if (image.outlineWidth > 0 && image.outlineColor.a > 0) {
        Quad ring;
        ring.rect = rect;
        ring.transform = transform;
        ring.color = ToGfx(image.outlineColor);
        ring.color.a *= image.tint.a * image.color.a;
        ring.cornerRadius = image.cornerRadius;
        ring.borderWidth = image.outlineWidth;
        renderer_.DrawQuad(ring);
    }
}

// Draws the picture as nine parts: corners keep their size, edges stretch one way and the centre
// both ways. Needs a picture with a width and height above zero, which DrawImage has checked,
// since the uv steps divide by them.
void SceneRenderer::DrawSliced(const host::Image& image, const Quad& whole) {
    const host::PicturePtr& p = image.picture;
    const float pw = static_cast<float>(p->width()), ph = static_cast<float>(p->height());
    const RectF& r = whole.rect;
    // Border widths in picture pixels, one picture pixel a local unit; when the rectangle is
    // smaller than two borders, both shrink in proportion.
    float left = std::clamp(image.border.x, 0.0f, pw),
          right = std::clamp(image.border.width, 0.0f, pw);
    float bottom = std::clamp(image.border.y, 0.0f, ph),
          top = std::clamp(image.border.height, 0.0f, ph);
    // Borders that overlap within the picture are cut on the right and top: with a width of 10,
    // left 7 and right 6 become 7 and 3.
    if (left + right > pw) right = std::max(0.0f, pw - left);
    if (bottom + top > ph) top = std::max(0.0f, ph - bottom);
    // Borders of 20 and 30 in a width of 25 give 0.5, so they take 10 and 15 and the middle column
    // vanishes. Division happens only when the borders exceed the rectangle, so borders of zero
    // never divide.
    const float sx = left + right > r.width ? r.width / (left + right) : 1.0f;
    const float sy = bottom + top > r.height ? r.height / (bottom + top) : 1.0f;
    // Columns and rows in local units and in uv (v from the picture's top).
    const float xs[4] = {r.x, r.x + left * sx, r.x + r.width - right * sx, r.x + r.width};
    const float us[4] = {0, left / pw, 1 - right / pw, 1};
    const float ys[4] = {r.y, r.y + bottom * sy, r.y + r.height - top * sy, r.y + r.height};
    // Runs downwards because ys starts at the bottom while v starts at the top. For a height of
    // 100 with bottom 10 and top 20 it holds 1, 0.9, 0.2, 0, and row 0 takes v from 0.9 to 1.
    const float vs[4] = {1, 1 - bottom / ph, top / ph, 0};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Quad part = whole;
            part.rect = {xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
            if (part.rect.width <= 0 || part.rect.height <= 0) continue;
            part.uv = {us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]};
            // The parts meet edge to edge, so rounding or softening each one would show along the
            // inner joins.
            part.cornerRadius = 0;
            part.smoothEdges = false;
            renderer_.DrawQuad(part);
        }
    }
}

void SceneRenderer::DrawRawImage(const host::RawImage& image, const RectF& rect,
                                 const Mat4& transform) {
    Quad q;
    q.rect = rect;
    q.transform = transform;
    q.color = ToGfx(image.EffectiveColor());
    q.cornerRadius = image.cornerRadius;
    q.uv = ToGfx(image.uvRect);
    if (const host::RenderTexturePtr& t = image.renderTexture) {
        RenderTarget* target = TargetFor(t->id(), t->width(), t->height());
        // A render texture takes precedence over a picture, and when its target is missing nothing
        // is drawn, rather than a blank coloured quad.
        if (!target) return;
        q.texture = target->texture();
    } else if (const host::PicturePtr& p = image.texture; p && p->width() > 0) {
        q.texture = PictureOf(p);
    }
    if (q.color.a > 0 && !rect.Empty()) renderer_.DrawQuad(q);
}

void SceneRenderer::FindFocusedField(host::Scene& scene) {
    caretText_ = nullptr;
    host::ViewObject* selected = scene.events().selected();
    auto* field = selected ? selected->GetComponent<host::InputField>() : nullptr;
    const host::Text* label = field && field->isFocused() ? field->textComponent.Get() : nullptr;
    if (!label) {
        // Forgetting the label makes the blink start afresh when the same field is focused again.
        // The other caret fields keep old values, so readers must test caretText_ first.
        caretLastText_ = nullptr;
        return;
    }
    caretText_ = label;
    const size_t composition = platform::utf8::Length(field->composition());
    // Indices count characters of the label's text, which is taken to contain the composition at
    // the caret. With the caret at 3 and two characters being composed, the range is 3 to 5 and
    // the caret is drawn at 5.
    compositionStart_ = static_cast<size_t>(std::max(0, field->caretPosition()));
    compositionEnd_ = compositionStart_ + composition;
    caretIndex_ = compositionEnd_;  // after what is being composed
    // Solid while typing: a moved caret or a changed text starts the blink afresh.
    const double now = host::Time::realtimeSinceStartup();
    if (label != caretLastText_ || caretIndex_ != caretLastIndex_ || label->text != caretShown_) {
        caretLastText_ = label;
        caretLastIndex_ = caretIndex_;
        caretShown_ = label->text;
        caretSince_ = now;
    }
    // Shown for the first half of each second since the last change: 2.3 seconds leaves 0.3,
    // visible; 2.7 leaves 0.7, hidden.
    caretVisible_ = std::fmod(now - caretSince_, 1.0) < 0.5;
}

void SceneRenderer::DrawCaret(const host::Text& text, const RectF& rect, const Mat4& transform,
                              float rasterScale) {
    auto layout = LabelLayout(text, rect, rasterScale);
    if (!layout) return;
    Color color = ToGfx(text.EffectiveColor());
    if (color.a <= 0) return;
    // Two reference pixels wide (the label's local units are the canvas's reference pixels).
    constexpr float kWidth = 2;
    // Layout positions are relative to the label's rectangle, so its corner is added, as in
    // DrawLabel.
    const Mat4 local = transform * Mat4::Translate(rect.x, rect.y);
    if (compositionEnd_ > compositionStart_ && !layout->lines.empty()) {
        const size_t first = layout->LineOf(compositionStart_);
        const size_t last = layout->LineOf(compositionEnd_);
        for (size_t l = first; l <= last; ++l) {
            const TextLine& line = layout->lines[l];
            // Only the first line starts at the composition and only the last one ends with it;
            // lines between are underlined over their full text. A piece without width, as when
            // the range ends right at the start of a line, is skipped.
            const float x0 = l == first ? layout->CaretX(compositionStart_, l) : line.x;
            const float x1 = l == last ? layout->CaretX(compositionEnd_, l)
                                       : layout->CaretX(line.firstChar + line.charCount, l);
            if (x1 <= x0) continue;
            Quad underline;
            underline.rect = {x0, line.baseline + layout->descender * 0.35f - kWidth / 2, x1 - x0,
                              kWidth};
            underline.transform = local;
            underline.color = color;
            renderer_.DrawQuad(underline);
        }
    }
    // Blinking hides only the caret; the underline above stays for as long as text is being
    // composed.
    if (!caretVisible_) return;
    const RectF box = layout->CaretBox(caretIndex_);
    Quad caret;
    // On whole raster pixels, so it is as crisp as the stems beside it.
    const float rs = rasterScale > 0 ? rasterScale : 1.0f;
    // With box.x = 10.3 and two raster pixels a unit, (10.3 - 1) * 2 = 18.6 rounds to 19, so the
    // left edge is 9.5. The width below is at least one raster pixel: at a scale of 0.25 that is 4
    // units.
    const float left = std::round((box.x - kWidth / 2) * rs) / rs;
    caret.rect = {left, box.y, std::max(kWidth, 1 / rs), box.height};
    caret.transform = local;
    caret.color = color;
    renderer_.DrawQuad(caret);
}

void SceneRenderer::DrawLabel(const host::Text& text, const RectF& rect, const Mat4& transform,
                              float rasterScale) {
    if (text.text.empty()) return;
    const Color color = ToGfx(text.EffectiveColor());
    if (color.a <= 0) return;
    // Icon text is not laid out: the string goes to the renderer as an icon, along with the
    // rectangle to place it in.
    if (text.font == "Icons") {
        renderer_.DrawIcon(std::string_view(text.text), rect, transform, color,
                           static_cast<float>(text.fontSize));
        return;
    }
    auto layout = LabelLayout(text, rect, rasterScale);
    if (!layout || layout->glyphs.empty()) return;
    renderer_.DrawText(*layout, transform * Mat4::Translate(rect.x, rect.y), color);
}

host::Vec2 HostTextMeasurer::Measure(std::string_view utf8, const host::TextStyle& style,
                                     float wrapWidth) {
    if (style.font == "Icons") {
        // An icon label measures one em square however long its string is, and zero when empty.
        const float em = static_cast<float>(std::max(1, style.fontSize));
        return {utf8.empty() ? 0 : em, utf8.empty() ? 0 : em};
    }
    TextStyle s;
    s.size = static_cast<float>(style.fontSize);
    s.bold = IsBold(style.fontStyle);
    s.lineSpacing = style.lineSpacing;
    // A wrap width of zero or less means the text is measured without wrapping.
    s.wrap = wrapWidth > 0;
    Vec2 size = engine_.Measure(utf8, s, wrapWidth);
    return {size.x, size.y};
}

}  // namespace gfx
