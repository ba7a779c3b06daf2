/*
 * Numbers pictures and render textures from one atomic counter, so the two kinds share a single id
 * space.
 */
#include "host/Picture.h"

namespace host {
namespace {
std::atomic<std::uint64_t> g_nextId{1};
}

Picture::Picture(int width, int height, std::vector<std::uint8_t> rgba, std::string source)
    : width_(width),
      height_(height),
      rgba_(std::move(rgba)),
      source_(std::move(source)),
      id_(g_nextId.fetch_add(1)) {}

void Picture::Replace(int width, int height, std::vector<std::uint8_t> rgba) {
    width_ = width;
    height_ = height;
    rgba_ = std::move(rgba);
    // The id stays the same; the version alone shows that the pixels changed.
    ++version_;
}

RenderTexture::RenderTexture(int width, int height)
    : width_(width), height_(height), id_(g_nextId.fetch_add(1)) {}

}  // namespace host
