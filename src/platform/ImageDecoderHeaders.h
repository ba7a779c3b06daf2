#pragma once
// The picture headers as the files state them, read by hand before any library sees the bytes:
// the size (ImageDecoder::ReadSize), whether the file runs whole to its end (a cut-off picture
// is refused, where a library would fill the missing part with grey and call it a success),
// and what decides a decoder's working memory. Pure functions of the bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/ImageDecoder.h"

namespace platform::image_headers {

using Bytes = std::span<const std::uint8_t>;

bool StartsWith(Bytes bytes, std::string_view prefix, std::size_t offset = 0);

std::optional<ImageDecoder::Size> PngSize(Bytes b);
// Whether the chunks run whole up to the IEND chunk.
bool PngComplete(Bytes b);

struct JpegHeader {
    ImageDecoder::Size size;
    int components = 0;
    bool progressive = false;  // every coefficient of the picture is kept while decoding
    bool complete = false;     // an end-of-image marker follows the first scan
};
std::optional<JpegHeader> JpegInspect(Bytes b);

// GIF: the logical screen and the first image descriptor (the frame that is decoded).
struct GifSizes {
    ImageDecoder::Size screen, frame;
    bool complete = false;  // the first frame's image data is there up to its terminator
};
std::optional<GifSizes> GifHeader(Bytes b);

std::optional<ImageDecoder::Size> WebPSize(Bytes b);
// Whether the RIFF container is as long as its header says.
bool WebPComplete(Bytes b);

}  // namespace platform::image_headers
