#pragma once
// The format decoders behind ImageDecoder::Decode, one file each. They are called with bytes
// whose format, size and completeness the headers have already vouched for, check the size
// the library reads again before they allocate, and end in a picture or an error text.
#include <cstdint>
#include <span>
#include <string>

#include "platform/ImageDecoder.h"
#include "platform/ImageDecoderHeaders.h"

namespace platform::image_codecs {

using Bytes = std::span<const std::uint8_t>;

DecodedImage DecodeJpeg(Bytes bytes, const image_headers::JpegHeader& header,
                        const DecodeOptions& options);
DecodedImage DecodePng(Bytes bytes);
DecodedImage DecodeGif(Bytes bytes);
DecodedImage DecodeWebP(Bytes bytes);

DecodedImage Fail(std::string error);
// A width x height picture with every byte zero, once the size is checked against
// ImageDecoder's limits; an error otherwise.
DecodedImage NewPicture(int width, int height, std::string_view format);

}  // namespace platform::image_codecs
