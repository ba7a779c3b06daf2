/*
 * Copies a GL framebuffer into a top-down RGBA image and encodes such an image as a PNG file
 * through libpng. The two functions share no state and meet only in the Image type, which one
 * fills and the other writes out. Reading needs a current GL context on the calling thread; saving
 * does not.
 */
#include "gfx/Screenshot.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "gfx/GL.h"

namespace gfx {

using namespace gl;

Image ReadFramebuffer(unsigned framebuffer, int width, int height) {
    Image image;
    // A bad size or unloaded GL gives an image whose empty() is true, which SavePng refuses.
    if (width <= 0 || height <= 0 || !gl::Loaded()) return image;
    image.width = width;
    image.height = height;
    std::vector<std::uint8_t> rows(static_cast<size_t>(width) * height * 4);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    if (framebuffer == 0) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    image.rgba.resize(rows.size());
    size_t stride = static_cast<size_t>(width) * 4;
    // GL returns the bottom row first while Image keeps the top row first: with height 3, output
    // row 0 comes from row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.data() + (height - 1 - y) * stride, stride,
                    image.rgba.data() + y * stride);
    return image;
}

bool SavePng(const std::string& path, const Image& image, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
        return fail("empty image");
    std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return fail("cannot write " + temp);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp back to this setjmp, so a failure in the png_ calls below
    // also ends in this cleanup.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(temp.c_str());
        return fail("PNG encoding failed");
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    size_t stride = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.rgba.data() + y * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may be written only at close, so a full disk can first show here, before the
    // rename.
    if (std::fclose(f) != 0) {
        std::remove(temp.c_str());
        return fail("cannot write " + temp);
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return fail("cannot rename to " + path + ": " + ec.message());
    }
    return true;
}

}  // namespace gfx
