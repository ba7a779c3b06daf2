/*
 * Turns straight-alpha pictures into mipmapped GL textures, keeps them in a cache bounded by bytes
 * and by age, and allocates offscreen targets. Pixels are pre-multiplied and halved down to 1x1 on
 * the CPU, either ahead of time by PrepareMipmaps, which parks the chain in a mutex-guarded list,
 * or inside UploadTexture when no parked chain matches. TextureCache::Get uploads on a miss and
 * stamps the entry with the current frame; EndFrame compares those stamps to choose what to
 * delete, so it has to run once per frame after the drawing. The parked list is the one piece of
 * state shared between threads; GL calls and the cache itself take no lock.
 */
#include "gfx/Texture.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gfx/GL.h"
#include "gfx/Screenshot.h"
#include "platform/Log.h"

namespace gfx {

using namespace gl;

void Premultiply(const PixelView& pixels, std::vector<std::uint8_t>& out) {
    size_t n = static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height);
    out.resize(n * 4);
    const std::uint8_t* in = pixels.rgba;
    for (size_t i = 0; i < n; ++i) {
        unsigned a = in[i * 4 + 3];
        // Adding 127 rounds to nearest: 100 at alpha 129 is 12900, and (12900 + 127) / 255 gives
        // 51 where plain division would give 50. Alpha 255 leaves a channel unchanged.
        for (int c = 0; c < 3; ++c)
            out[i * 4 + c] = static_cast<std::uint8_t>((in[i * 4 + c] * a + 127) / 255);
        out[i * 4 + 3] = static_cast<std::uint8_t>(a);
    }
}

void HalveRgba(const std::uint8_t* in, int width, int height, std::vector<std::uint8_t>& out,
               int& outWidth, int& outHeight) {
    outWidth = std::max(1, width / 2);
    outHeight = std::max(1, height / 2);
    out.resize(static_cast<size_t>(outWidth) * outHeight * 4);
    // Each texel averages the source texels its footprint covers: two by two, three wide
    // (or tall) where an odd size leaves one over, so no source row or column is lost.
    for (int y = 0; y < outHeight; ++y) {
        const int y0 = y * height / outHeight;
        // The start rounds down and the end rounds up, so neighbouring footprints overlap when the
        // size is odd. Five rows halve to two: the first covers rows 0 to 2, the second rows 2 to
        // 4, and row 2 counts in both.
        const int y1 = std::max(y0 + 1, ((y + 1) * height + outHeight - 1) / outHeight);
        for (int x = 0; x < outWidth; ++x) {
            const int x0 = x * width / outWidth;
            const int x1 = std::max(x0 + 1, ((x + 1) * width + outWidth - 1) / outWidth);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* row = in + (static_cast<size_t>(sy) * width + x0) * 4;
                for (int sx = x0; sx < x1; ++sx, row += 4)
                    for (int c = 0; c < 4; ++c) sum[c] += row[c];
            }
            // The footprint varies per texel, so the divisor is computed here. Adding n / 2 rounds
            // the mean: a sum of 10 over 4 texels gives 3.
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            std::uint8_t* o = out.data() + (static_cast<size_t>(y) * outWidth + x) * 4;
            for (int c = 0; c < 4; ++c) o[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        }
    }
}

namespace {

// Level 0 (pre-multiplied) down to 1x1.
struct MipChain {
    struct Level {
        int width = 0, height = 0;
        std::vector<std::uint8_t> texels;
    };
    std::vector<Level> levels;
};

// Needs positive dimensions, which both callers check first. A 5x3 picture yields levels 5x3, 2x1
// and 1x1.
MipChain BuildMipChain(const PixelView& pixels) {
    MipChain chain;
    MipChain::Level level{pixels.width, pixels.height, {}};
    Premultiply(pixels, level.texels);
    for (;;) {
        // Decided before the level is moved into the chain, as is the halving below, because both
        // read `level`, whose texels are gone after the move.
        const bool last = level.width == 1 && level.height == 1;
        MipChain::Level next;
        if (!last)
            HalveRgba(level.texels.data(), level.width, level.height, next.texels, next.width,
                      next.height);
        chain.levels.push_back(std::move(level));
        if (last) break;
        level = std::move(next);
    }
    return chain;
}

struct Prepared {
    const std::uint8_t* rgba = nullptr;
    int width = 0, height = 0;
    // Holding the owner also keeps the address from being reused by another picture while this
    // entry is matched by pointer and size.
    std::shared_ptr<const void> owner;
    MipChain chain;
};

struct PreparedChains {
    std::mutex mutex;
    std::vector<Prepared> chains;
};

PreparedChains& Chains() {
    static PreparedChains chains;
    return chains;
}

// The chain prepared for exactly these pixels, taken out of the list; else none.
std::optional<MipChain> TakePrepared(const PixelView& pixels) {
    PreparedChains& c = Chains();
    std::lock_guard lock(c.mutex);
    for (auto it = c.chains.begin(); it != c.chains.end(); ++it) {
        if (it->rgba == pixels.rgba && it->width == pixels.width && it->height == pixels.height) {
            // Moved out before the erase destroys the entry. The erase also lets go of the owner;
            // the upload needs just the chain and the dimensions from then on. If the same pixels
            // were prepared twice, the oldest chain is taken and the other stays listed.
            MipChain chain = std::move(it->chain);
            c.chains.erase(it);
            return chain;
        }
    }
    return std::nullopt;
}

}  // namespace

void PrepareMipmaps(const PixelView& pixels, std::shared_ptr<const void> owner) {
    if (!pixels.rgba || pixels.width <= 0 || pixels.height <= 0 || !owner) return;
    // The filtering runs before the lock is taken, so threads preparing other pictures or
    // uploading do not wait for it.
    Prepared p{pixels.rgba, pixels.width, pixels.height, std::move(owner), BuildMipChain(pixels)};
    PreparedChains& c = Chains();
    std::lock_guard lock(c.mutex);
    c.chains.push_back(std::move(p));
}

void DropPreparedMipmaps() {
    // Declared before the lock so that it is destroyed after the unlock: the texels and owners are
    // freed without holding the mutex.
    std::vector<Prepared> dropped;
    PreparedChains& c = Chains();
    std::lock_guard lock(c.mutex);
    dropped.swap(c.chains);
}

Texture UploadTexture(const PixelView& pixels) {
    if (!pixels.rgba || pixels.width <= 0 || pixels.height <= 0) return {};
    // The mipmap chain is filtered on the CPU rather than by glGenerateMipmap: software
    // drivers build it with blits that compile shaders and wait for the pipeline, which made
    // the first frame's pictures cost far more than their pixels. Averaging pre-multiplied
    // texels is also the correct filter for pre-multiplied colour.
    std::optional<MipChain> prepared = TakePrepared(pixels);
    const MipChain chain = prepared ? std::move(*prepared) : BuildMipChain(pixels);
    Texture t;
    t.width = pixels.width;
    t.height = pixels.height;
    glGenTextures(1, &t.id);
    // The new texture stays bound to the active unit on return, so callers cannot count on their
    // earlier GL_TEXTURE_2D binding.
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t mip = 0; mip < chain.levels.size(); ++mip) {
        const MipChain::Level& l = chain.levels[mip];
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(mip), GL_RGBA8, l.width, l.height, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, l.texels.data());
    }
    // The index of the last level, not the count: three levels give 2.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL,
                    static_cast<GLint>(chain.levels.size()) - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

void DeleteTexture(Texture& texture) {
    if (texture.id) glDeleteTextures(1, &texture.id);
    texture = {};
}

TextureCache::~TextureCache() {
    Clear();
}

Texture TextureCache::Get(const void* identity, std::uint64_t generation, const PixelView& pixels) {
    auto it = entries_.find(identity);
    if (it != entries_.end() && it->second.generation == generation && it->second.texture) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    // UploadTexture does not touch entries_, so `it` remains valid across the call.
    Texture t = UploadTexture(pixels);
    if (!t) {
        // A failed upload also removes the older texture, so an outdated picture is not left
        // behind under this identity.
        if (it != entries_.end()) {
            Drop(it->second);
            entries_.erase(it);
        }
        return {};
    }
    ++uploads_;
    if (it == entries_.end()) it = entries_.emplace(identity, Entry{}).first;
    // Must come before the new handle is stored, since Drop subtracts the bytes of the old
    // dimensions and deletes the old name. For an entry just added it does nothing.
    Drop(it->second);
    it->second.texture = t;
    it->second.generation = generation;
    it->second.lastUsed = frame_;
    bytes_ += static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4;
    return t;
}

// Does not stamp the entry, so looking a texture up this way does not delay its eviction. The
// result may belong to an older generation; Current tells.
Texture TextureCache::Find(const void* identity) const {
    auto it = entries_.find(identity);
    return it == entries_.end() ? Texture{} : it->second.texture;
}

bool TextureCache::Current(const void* identity, std::uint64_t generation) const {
    auto it = entries_.find(identity);
    return it != entries_.end() && it->second.generation == generation;
}

// Leaves the entry in the map with a null texture; callers then erase or refill it. DeleteTexture
// resets the handle, so a second Drop cannot subtract the bytes twice.
void TextureCache::Drop(Entry& e) {
    if (!e.texture) return;
    bytes_ -= static_cast<size_t>(e.texture.width) * static_cast<size_t>(e.texture.height) * 4;
    DeleteTexture(e.texture);
}

void TextureCache::Release(const void* identity) {
    auto it = entries_.find(identity);
    if (it == entries_.end()) return;
    Drop(it->second);
    entries_.erase(it);
}

void TextureCache::Clear() {
    for (auto& [key, e] : entries_) Drop(e);
    entries_.clear();
}

void TextureCache::EndFrame() {
    if (bytes_ > budget_) {
        // Least recently drawn first; what this frame drew stays.
        std::vector<std::pair<std::uint64_t, const void*>> idle;
        // Keys are collected first because Release erases from entries_, which would invalidate an
        // iterator standing on the erased entry.
        for (const auto& [key, e] : entries_)
            if (e.lastUsed < frame_) idle.emplace_back(e.lastUsed, key);
        std::sort(idle.begin(), idle.end());
        for (const auto& [lastUsed, key] : idle) {
            // Stops as soon as the total fits: at 40 MiB with a 32 MiB budget and idle textures of
            // 6 MiB each, two are released.
            if (bytes_ <= budget_) break;
            Release(key);
        }
    }
    // Advanced after the budget pass, which recognises this frame's textures by lastUsed being
    // equal to frame_.
    ++frame_;
    if (evictAfter_ <= 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With a limit of 300, an entry last used in frame 10 goes at the end of frame 310, when
        // frame_ has become 311 and the difference is 301.
        if (frame_ - it->second.lastUsed > static_cast<std::uint64_t>(evictAfter_)) {
            Drop(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

std::unique_ptr<RenderTarget> RenderTarget::Create(int width, int height) {
    std::unique_ptr<RenderTarget> rt(new RenderTarget());
    if (!rt->Allocate(width, height)) return nullptr;
    return rt;
}

RenderTarget::~RenderTarget() {
    Free();
}

// An unchanged size keeps the contents. Otherwise the old objects are deleted first, so handles
// copied earlier from texture() or framebuffer() are stale, and a failure leaves no target at all.
bool RenderTarget::Resize(int width, int height) {
    if (width == texture_.width && height == texture_.height) return true;
    Free();
    return Allocate(width, height);
}

bool RenderTarget::Allocate(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    texture_.width = width;
    texture_.height = height;
    texture_.bottomUp = true;
    glGenTextures(1, &texture_.id);
    glBindTexture(GL_TEXTURE_2D, texture_.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // There is a single level, so the filter must not use mipmaps; GL's default minifying filter
    // does and would make the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &depthStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    // Remembered so that allocating in the middle of a frame does not redirect the caller's
    // drawing. The texture and renderbuffer bindings are not restored.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_.id, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthStencil_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        // Storage created from a null pointer has undefined contents, so a new target starts out
        // transparent.
        glClearColor(0, 0, 0, 0);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        platform::Log::Error("gfx: render target " + std::to_string(width) + "x" +
                             std::to_string(height) + " incomplete");
        // Also resets the stored size to 0x0, so a later Resize to the same dimensions tries again
        // instead of returning early.
        Free();
        return false;
    }
    return true;
}

void RenderTarget::Free() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
    DeleteTexture(texture_);
    fbo_ = depthStencil_ = 0;
}

std::vector<std::uint8_t> RenderTarget::ReadPixels() const {
    return ReadFramebuffer(fbo_, width(), height()).rgba;
}

}  // namespace gfx
