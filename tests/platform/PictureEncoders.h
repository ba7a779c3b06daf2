#pragma once
// Picture files written by the format libraries' own encoders (TurboJPEG, libspng, libwebp,
// giflib), for the decoder and downloader tests. Every encoder takes 8-bit RGBA rows, top to
// bottom, and returns the file's bytes (empty when the encoder fails).
#include <gif_lib.h>
#include <spng.h>
#include <turbojpeg.h>
#include <webp/encode.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace encoders {

using Bytes = std::vector<std::uint8_t>;

// A w x h picture of one colour.
inline Bytes Flat(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                  std::uint8_t a = 255) {
    Bytes rgba(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = a;
    }
    return rgba;
}

inline Bytes Png(const Bytes& rgba, int w, int h) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(w);
    ihdr.height = static_cast<std::uint32_t>(h);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx, &ihdr);
    Bytes out;
    if (spng_encode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
        std::size_t size = 0;
        int error = 0;
        void* png = spng_get_png_buffer(ctx, &size, &error);
        if (png)
            out.assign(static_cast<std::uint8_t*>(png), static_cast<std::uint8_t*>(png) + size);
        std::free(png);
    }
    spng_ctx_free(ctx);
    return out;
}

// `pixelFormat` TJPF_RGBA, or TJPF_CMYK for four bytes of (inverted, Adobe) CMYK per pixel.
inline Bytes Jpeg(const Bytes& pixels, int w, int h, int quality = 95, bool progressive = false,
                  int pixelFormat = TJPF_RGBA) {
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    Bytes out;
    if (tjCompress2(handle, pixels.data(), w, 0, h, pixelFormat, &jpeg, &size, TJSAMP_444, quality,
                    progressive ? TJFLAG_PROGRESSIVE : 0) == 0)
        out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

// Lossless, keeping the colour of fully transparent pixels as it is.
inline Bytes WebPLossless(const Bytes& rgba, int w, int h) {
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) return {};
    config.lossless = 1;
    config.exact = 1;
    picture.use_argb = 1;
    picture.width = w;
    picture.height = h;
    Bytes out;
    if (WebPPictureImportRGBA(&picture, rgba.data(), w * 4)) {
        WebPMemoryWriter writer;
        WebPMemoryWriterInit(&writer);
        picture.writer = WebPMemoryWrite;
        picture.custom_ptr = &writer;
        if (WebPEncode(&config, &picture)) out.assign(writer.mem, writer.mem + writer.size);
        WebPMemoryWriterClear(&writer);
    }
    WebPPictureFree(&picture);
    return out;
}

inline Bytes WebPLossy(const Bytes& rgba, int w, int h, float quality = 90) {
    std::uint8_t* data = nullptr;
    const std::size_t size = WebPEncodeRGBA(rgba.data(), w, h, w * 4, quality, &data);
    Bytes out(data, data + size);
    WebPFree(data);
    return out;
}

// A GIF of frames of palette indices (one byte per pixel, each frame w x h) and a palette of up
// to 256 colours (r, g, b each); `transparent` >= 0 writes a graphic control block naming that
// index before every frame. Interlaced frames are written in the four-pass row order.
inline Bytes Gif(const std::vector<std::vector<std::uint8_t>>& frames, int w, int h,
                 const std::vector<std::uint8_t>& palette, int transparent = -1,
                 bool interlaced = false) {
    struct Sink {
        static int Write(GifFileType* gif, const GifByteType* data, int n) {
            auto* out = static_cast<Bytes*>(gif->UserData);
            out->insert(out->end(), data, data + n);
            return n;
        }
    };
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, &Sink::Write, &error);
    if (!gif) return {};
    EGifSetGifVersion(gif, true);  // GIF89a: graphic control blocks
    int colours = 2;
    while (colours * 3 < static_cast<int>(palette.size())) colours *= 2;
    std::vector<GifColorType> table(static_cast<std::size_t>(colours));
    for (std::size_t i = 0; i * 3 + 2 < palette.size(); ++i)
        table[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
    ColorMapObject* map = GifMakeMapObject(colours, table.data());
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK;
    std::vector<int> rows;
    if (interlaced) {
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < h; y += step[pass]) rows.push_back(y);
    } else {
        for (int y = 0; y < h; ++y) rows.push_back(y);
    }
    for (const auto& indices : frames) {
        if (!ok) break;
        if (transparent >= 0) {
            GraphicsControlBlock control{};
            control.TransparentColor = transparent;
            GifByteType block[4];
            const std::size_t length = EGifGCBToExtension(&control, block);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block) ==
                 GIF_OK;
        }
        ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, interlaced, nullptr) == GIF_OK;
        for (int y : rows) {
            std::vector<GifPixelType> line(indices.begin() + static_cast<long>(y) * w,
                                           indices.begin() + static_cast<long>(y + 1) * w);
            ok = ok && EGifPutLine(gif, line.data(), w) == GIF_OK;
        }
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return ok ? out : Bytes();
}

inline std::string AsString(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace encoders
