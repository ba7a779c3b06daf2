// GIF through giflib's record reader: the first frame only, at the frame's own size, its
// transparent colour (from a graphic control block before it) with alpha 0. Nothing after the
// first frame is read, so later frames cost nothing.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/ImageDecoderCodecs.h"

namespace platform::image_codecs {
namespace {

// A cursor over the caller's bytes, which must outlive the giflib handle. pos never passes
// bytes.size(), because Read advances it by no more than what is left.
struct Reader {
    Bytes bytes;
    std::size_t pos = 0;
};

// giflib's input callback. At the end of the bytes it returns a short count, down to 0, from which
// giflib learns that the data ran out.
int Read(GifFileType* gif, GifByteType* out, int wanted) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    if (wanted <= 0) return 0;
    const std::size_t n = std::min(std::size_t(wanted), reader->bytes.size() - reader->pos);
    std::memcpy(out, reader->bytes.data() + reader->pos, n);
    reader->pos += n;
    return static_cast<int>(n);
}

// Closes the handle on each way out of DecodeGif. The close error is dropped, as the result is
// settled by then.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

std::string GifError(int code, const char* what) {
    // giflib returns null for a code it does not know, and a string must not be built from that.
    const char* text = GifErrorString(code);
    return std::string(what) + ": " + (text ? text : "unknown error");
}

// The rows of an interlaced frame come in four passes: every 8th row from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
std::vector<int> RowOrder(int height, bool interlaced) {
    // Entry n is the picture row that the n-th decoded line belongs to. An interlaced height of 10
    // gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    std::vector<int> rows;
    rows.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
    return rows;
}

// Expects giflib to have just announced an image record; `transparent` is a colour index, or -1
// for none.
DecodedImage ReadFrame(GifFileType* gif, int transparent) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) return Fail(GifError(gif->Error, "bad GIF frame"));
    const GifImageDesc& desc = gif->Image;
    // The frame's own colour table goes before the screen's, which serves frames without one.
    const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!colours || colours->ColorCount <= 0 || !colours->Colors)
        return Fail("GIF frame without a colour table");
    DecodedImage out = NewPicture(desc.Width, desc.Height, "GIF");
    if (!out) return out;
    PixelBuffer& picture = *out.image;
    std::vector<GifPixelType> line(std::size_t(picture.width));
    for (const int y : RowOrder(picture.height, desc.Interlace)) {
        // Lines can only be pulled in file order, so the target row varies, not the order of
        // reading.
        if (DGifGetLine(gif, line.data(), picture.width) == GIF_ERROR)
            return Fail(GifError(gif->Error, "cannot decode GIF picture"));
        std::uint8_t* row = picture.rgba.data() + std::size_t(y) * std::size_t(picture.width) * 4;
        for (int x = 0; x < picture.width; ++x) {
            const int index = line[std::size_t(x)];
            std::uint8_t* p = row + std::size_t(x) * 4;
            if (index < colours->ColorCount) {  // an index past the table stays black
                const GifColorType& c = colours->Colors[index];
                p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue;
            }
            // Indexes are never negative, so a `transparent` of -1 matches none and each pixel
            // becomes opaque.
            p[3] = index == transparent ? 0 : 255;
        }
    }
    return out;
}

}  // namespace

// Walks the records up to the first image, remembering the transparent colour from the extensions
// on the way.
DecodedImage DecodeGif(Bytes bytes) {
    // Declared before the handle and so destroyed after it, since giflib keeps a pointer to it.
    Reader reader{bytes, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, Read, &error));
    if (!gif) return Fail(GifError(error, "cannot read the GIF header"));
    int transparent = -1;
    for (int block = 0; block < ImageDecoder::kMaxGifBlocks; ++block) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            return Fail(GifError(gif->Error, "bad GIF block"));
        switch (type) {
            case IMAGE_DESC_RECORD_TYPE:
                return ReadFrame(gif.get(), transparent);
            case EXTENSION_RECORD_TYPE: {
                int code = 0;
                GifByteType* data = nullptr;
                if (DGifGetExtension(gif.get(), &code, &data) == GIF_ERROR)
                    return Fail(GifError(gif->Error, "bad GIF extension"));
                GraphicsControlBlock control{};
                // data[0] is the block's length and the content starts at data + 1; giflib refuses
                // a length that does not fit. A later control block replaces an earlier one, and
                // one without the transparency flag sets -1 again.
                if (code == GRAPHICS_EXT_FUNC_CODE && data &&
                    DGifExtensionToGCB(data[0], data + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
                // The extension must be read until data is null; otherwise the next record type
                // would be taken from the middle of it.
                while (data) {
                    if (DGifGetExtensionNext(gif.get(), &data) == GIF_ERROR)
                        return Fail(GifError(gif->Error, "bad GIF extension"));
                }
                break;
            }
            case TERMINATE_RECORD_TYPE:
                return Fail("GIF holds no picture");
            default:
                return Fail("bad GIF block");
        }
    }
    return Fail("GIF holds too many blocks before its first picture");
}

}  // namespace platform::image_codecs
