#pragma once
// Pictures the host shows: decoded RGBA pixels shared by every element that shows them, and
// render textures that other renderers (3D, video) draw into. The renderer uploads a picture
// once, keyed by its identity and version.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

class Picture {
  public:
    Picture(int width, int height, std::vector<std::uint8_t> rgba, std::string source = {});
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    const std::string& source() const { return source_; }
    std::uint64_t id() const { return id_; }
    // Bumped when the pixels are replaced, so that the renderer uploads again.
    std::uint32_t version() const { return version_; }
    void Replace(int width, int height, std::vector<std::uint8_t> rgba);
    size_t ByteSize() const { return rgba_.size(); }

  private:
    int width_;
    int height_;
    std::vector<std::uint8_t> rgba_;
    std::string source_;
    std::uint64_t id_;
    std::uint32_t version_ = 0;
};
using PicturePtr = std::shared_ptr<Picture>;

// A texture that a renderer draws into and a RawImage shows.
class RenderTexture {
  public:
    RenderTexture(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    std::uint64_t id() const { return id_; }
    void Resize(int width, int height) {
        width_ = width;
        height_ = height;
    }

  private:
    int width_;
    int height_;
    std::uint64_t id_;
};
using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace host
