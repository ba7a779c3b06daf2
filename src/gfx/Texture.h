#pragma once
// GPU textures: a plain handle the renderer's quads refer to, the cache that uploads the host's
// pictures once and shares them, and render targets that other renderers draw into.
//
// Colours in textures are pre-multiplied by alpha: pictures are converted when uploaded, and
// what is drawn into a render target is pre-multiplied already (the renderer blends with
// ONE, ONE_MINUS_SRC_ALPHA throughout).
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace gfx {

struct Texture {
    unsigned id = 0;  // GL texture name; 0 = none (a solid quad)
    int width = 0;
    int height = 0;
    // Rows run bottom to top (render targets); picture textures run top to bottom.
    bool bottomUp = false;
    // One channel of coverage (glyph atlases) instead of RGBA.
    bool coverage = false;
    explicit operator bool() const { return id != 0; }
    bool operator==(const Texture&) const = default;
};

// A CPU picture: tightly packed RGBA8 rows, top row first, straight alpha.
struct PixelView {
    const std::uint8_t* rgba = nullptr;
    int width = 0;
    int height = 0;
};

// Creates an RGBA8 texture from straight-alpha pixels (pre-multiplied while uploading),
// linear filtering with mipmaps when it is to be shown smaller. Returns a null texture for
// empty or inconsistent input.
Texture UploadTexture(const PixelView& pixels);
void DeleteTexture(Texture& texture);
// Pre-multiplies straight RGBA8 into `out` (resized to fit).
void Premultiply(const PixelView& pixels, std::vector<std::uint8_t>& out);
// The next mipmap level of tightly packed RGBA8: half the size (at least 1), each texel the
// rounded mean of the texels it covers.
void HalveRgba(const std::uint8_t* in, int width, int height, std::vector<std::uint8_t>& out,
               int& outWidth, int& outHeight);

// Filters, on any thread, the pre-multiplied mipmap chain UploadTexture builds for `pixels`
// and keeps it for the upload of those same pixels, which then only hands the levels to GL
// (pictures decoded while the window opens cost the first frame nothing but the upload).
// `owner` keeps the pixels alive and unchanged until then. A chain is used once.
void PrepareMipmaps(const PixelView& pixels, std::shared_ptr<const void> owner);
// Frees the prepared chains no upload took.
void DropPreparedMipmaps();

// Uploads each picture once, keyed by an opaque identity (the host's shared picture object)
// and a generation that changes when the picture's pixels do. An address can be reused once
// its picture is gone, so the generation should also tell pictures apart (the host's picture
// id combined with its version). Every quad that shows the
// picture gets the same texture. Entries not asked for during `evictAfterFrames` frames are
// released, so an identity whose picture died cannot keep GPU memory forever; Release drops
// one at once. Needs a current GL context (except for the counters).
class TextureCache {
  public:
    // Textures of at most `budgetBytes` (width x height x 4 of their first level) are kept
    // beyond the frame that drew them: at EndFrame, past the budget, the least recently
    // drawn of those not drawn in that frame go first (a picture that comes back uploads
    // again). Any entry not asked for during `evictAfterFrames` frames goes as well.
    static constexpr size_t kDefaultBudgetBytes = size_t{32} << 20;
    explicit TextureCache(int evictAfterFrames = 300, size_t budgetBytes = kDefaultBudgetBytes)
        : evictAfter_(evictAfterFrames), budget_(budgetBytes) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of `identity`; uploads `pixels` when the identity is new or its generation
    // changed (the old texture is deleted then).
    Texture Get(const void* identity, std::uint64_t generation, const PixelView& pixels);
    // The cached texture without uploading; null when absent.
    Texture Find(const void* identity) const;
    // Whether `identity` is cached with this generation.
    bool Current(const void* identity, std::uint64_t generation) const;
    void Release(const void* identity);
    void Clear();
    // Advances the frame clock and evicts entries unused for too long.
    void EndFrame();

    size_t size() const { return entries_.size(); }
    std::uint64_t uploads() const { return uploads_; }
    size_t bytes() const { return bytes_; }
    void SetBudget(size_t bytes) { budget_ = bytes; }

  private:
    struct Entry {
        Texture texture;
        std::uint64_t generation = 0;
        std::uint64_t lastUsed = 0;
    };
    void Drop(Entry& e);
    std::unordered_map<const void*, Entry> entries_;
    int evictAfter_;
    size_t budget_;
    std::uint64_t frame_ = 0;
    std::uint64_t uploads_ = 0;
    size_t bytes_ = 0;
};

// An offscreen framebuffer with a colour texture (RGBA8, pre-multiplied) and a depth/stencil
// buffer, for 3D views, video frames and world-space canvases. A quad shows it through
// texture().
class RenderTarget {
  public:
    static std::unique_ptr<RenderTarget> Create(int width, int height);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    bool Resize(int width, int height);
    int width() const { return texture_.width; }
    int height() const { return texture_.height; }
    unsigned framebuffer() const { return fbo_; }
    Texture texture() const { return texture_; }
    // Reads the colour buffer back as RGBA8, top row first (still pre-multiplied).
    std::vector<std::uint8_t> ReadPixels() const;

  private:
    RenderTarget() = default;
    bool Allocate(int width, int height);
    void Free();
    unsigned fbo_ = 0;
    unsigned depthStencil_ = 0;
    Texture texture_;
};

}  // namespace gfx
