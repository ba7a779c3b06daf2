#include "platform/ImageDecoder.h"

#include "PictureEncoders.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/TempFolder.h"

using platform::DecodedImage;
using platform::ImageDecoder;
using platform::ImageFormat;
using test_support::TempFolder;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

namespace {

// A 3 x 2 picture with distinct colours and alpha values, row by row.
constexpr std::array<std::uint8_t, 24> kPixels = {
    255, 0,  0,  255, /**/ 0,   255, 0,  128, /**/ 0,   0,   255, 0,
    10,  20, 30, 255, /**/ 200, 100, 50, 255, /**/ 255, 255, 255, 64,
};

// A w x h picture, the left half red and the right half blue.
Bytes Halves(int w, int h) {
    Bytes rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
            p[0] = x < w / 2 ? 255 : 0;
            p[2] = x < w / 2 ? 0 : 255;
            p[3] = 255;
        }
    }
    return rgba;
}

// Pictures written by the format libraries' encoders.
class Pictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const Bytes small(kPixels.begin(), kPixels.end());
        png_ = encoders::Png(small, 3, 2);
        ASSERT_FALSE(png_.empty());

        // 16 x 8: left half red, right half blue (JPEG is lossy; flat areas survive).
        jpeg_ = encoders::Jpeg(Halves(16, 8), 16, 8);
        ASSERT_FALSE(jpeg_.empty());

        webp_ = encoders::WebPLossless(small, 3, 2);
        ASSERT_FALSE(webp_.empty());
    }

    static void ExpectSmallPicture(const DecodedImage& decoded) {
        ASSERT_TRUE(decoded) << decoded.error;
        EXPECT_EQ(decoded.image->width, 3);
        EXPECT_EQ(decoded.image->height, 2);
        ASSERT_EQ(decoded.image->rgba.size(), kPixels.size());
        EXPECT_TRUE(std::equal(kPixels.begin(), kPixels.end(), decoded.image->rgba.begin()));
    }

    static std::vector<const Bytes*> All();

    static Bytes png_, jpeg_, webp_;
};
Bytes Pictures::png_, Pictures::jpeg_, Pictures::webp_;

// A 2 x 2 GIF89a written by hand: a four-colour global table (red, green, blue, white), one
// image descriptor, and LZW data (minimum code size 2) for the indices 0 1 / 2 3:
// clear, 0, 1, 2 in 3-bit codes, then 3 and end in 4-bit codes (the table reached 8 entries).
const Bytes kGif = {
    'G',  'I', 'F',  '8',  '9',  'a', 2, 0, 2,   0,   0x81, 0,
    0,                                                            // header, screen, 4-entry table
    255,  0,   0,    0,    255,  0,   0, 0, 255, 255, 255,  255,  // the colours
    0x2c, 0,   0,    0,    0,    2,   0, 2, 0,   0,               // image descriptor
    2,    3,   0x44, 0x34, 0x05, 0,                               // LZW data
    0x3b,                                                         // trailer
};

std::vector<const Bytes*> Pictures::All() {
    return {&png_, &jpeg_, &webp_, &kGif};
}

}  // namespace

TEST_F(Pictures, PngDecodesExactly) {
    ExpectSmallPicture(ImageDecoder::Decode(png_));
}

TEST_F(Pictures, WebPLosslessDecodesExactly) {
    ExpectSmallPicture(ImageDecoder::Decode(webp_));
}

TEST_F(Pictures, JpegDecodesCloseToTheOriginal) {
    const auto decoded = ImageDecoder::Decode(jpeg_);
    ASSERT_TRUE(decoded) << decoded.error;
    ASSERT_EQ(decoded.image->width, 16);
    ASSERT_EQ(decoded.image->height, 8);
    const auto near = [](int a, int b) { return std::abs(a - b) <= 12; };
    const std::uint8_t* left = decoded.image->At(2, 4);
    const std::uint8_t* right = decoded.image->At(13, 4);
    EXPECT_TRUE(near(left[0], 255) && near(left[1], 0) && near(left[2], 0))
        << int(left[0]) << "," << int(left[1]) << "," << int(left[2]);
    EXPECT_TRUE(near(right[0], 0) && near(right[1], 0) && near(right[2], 255))
        << int(right[0]) << "," << int(right[1]) << "," << int(right[2]);
    EXPECT_EQ(left[3], 255);
}

TEST(ImageDecoder, GifFirstFrameDecodes) {
    const auto decoded = ImageDecoder::Decode(kGif);
    ASSERT_TRUE(decoded) << decoded.error;
    ASSERT_EQ(decoded.image->width, 2);
    ASSERT_EQ(decoded.image->height, 2);
    const Bytes expected = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(decoded.image->rgba, expected);
}

TEST_F(Pictures, FormatIsToldByContentNotByName) {
    EXPECT_EQ(ImageDecoder::Sniff(png_), ImageFormat::Png);
    EXPECT_EQ(ImageDecoder::Sniff(jpeg_), ImageFormat::Jpeg);
    EXPECT_EQ(ImageDecoder::Sniff(webp_), ImageFormat::WebP);
    EXPECT_EQ(ImageDecoder::Sniff(kGif), ImageFormat::Gif);
    EXPECT_TRUE(ImageDecoder::IsGif(kGif));
    EXPECT_FALSE(ImageDecoder::IsGif(png_));
    const std::string gif87 = "GIF87a";
    EXPECT_TRUE(ImageDecoder::IsGif(Bytes(gif87.begin(), gif87.end())));
    const std::string gif88 = "GIF88a";
    EXPECT_FALSE(ImageDecoder::IsGif(Bytes(gif88.begin(), gif88.end())));

    // A PNG saved under a JPEG name (the cache files have no extension at all).
    TempFolder temp;
    const fs::path misnamed = temp.path() / "picture.jpg";
    std::ofstream(misnamed, std::ios::binary)
        .write(reinterpret_cast<const char*>(png_.data()), std::streamsize(png_.size()));
    ExpectSmallPicture(ImageDecoder::DecodeFile(misnamed));
    EXPECT_FALSE(ImageDecoder::DecodeFile(temp.path() / "missing"));
    EXPECT_FALSE(ImageDecoder::DecodeFile(temp.path()));  // a folder
}

TEST_F(Pictures, ReadSizeReadsHeadersWithoutDecoding) {
    for (const auto& [bytes, w, h] : {std::tuple{png_, 3, 2}, std::tuple{jpeg_, 16, 8},
                                      std::tuple{webp_, 3, 2}, std::tuple{kGif, 2, 2}}) {
        const auto size = ImageDecoder::ReadSize(bytes);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, w);
        EXPECT_EQ(size->height, h);
    }
}

TEST_F(Pictures, EveryTruncationIsAnError) {
    for (const Bytes* good : All()) {
        // A GIF cut after its first frame (here: only the trailer missing) still holds the
        // whole picture that is shown.
        const std::size_t end = good == &kGif ? good->size() - 1 : good->size();
        for (std::size_t cut = 0; cut < end; ++cut) {
            const Bytes part(good->begin(), good->begin() + long(cut));
            const auto decoded = ImageDecoder::Decode(part);
            EXPECT_FALSE(decoded) << "format " << int(ImageDecoder::Sniff(*good)) << " cut at "
                                  << cut;
            EXPECT_FALSE(decoded.error.empty());
        }
    }
}

TEST_F(Pictures, CorruptPicturesGiveErrorsNotCrashes) {
    // Scramble the bytes after each header; the decoders must fail cleanly or decode.
    for (const Bytes* good : All()) {
        for (std::size_t at = 0; at < good->size(); at += 3) {
            Bytes bad = *good;
            bad[at] ^= 0x5a;
            const auto decoded = ImageDecoder::Decode(bad);
            if (decoded) {
                EXPECT_EQ(decoded.image->rgba.size(),
                          std::size_t(decoded.image->width) * decoded.image->height * 4);
            } else {
                EXPECT_FALSE(decoded.error.empty());
            }
        }
    }
}

TEST(ImageDecoder, NonPicturesAreRefused) {
    const std::string texts[] = {
        "",
        "<!DOCTYPE html><html><body>404 Not Found</body></html>",
        "{\"code\":500,\"message\":\"error\"}",
        "GIF89a",
        "\x89PNG\r\n\x1a\n",
        "RIFF\x10\0\0\0WEBPVP8 ",
        "\xff\xd8\xff\xd9",
    };
    for (const auto& text : texts) {
        const auto decoded = ImageDecoder::Decode(Bytes(text.begin(), text.end()));
        EXPECT_FALSE(decoded) << text;
        EXPECT_FALSE(decoded.error.empty());
    }
    const auto html = ImageDecoder::Decode(Bytes(texts[1].begin(), texts[1].end()));
    EXPECT_NE(html.error.find("not a picture"), std::string::npos) << html.error;
}

TEST_F(Pictures, HugeDeclaredSizesAreRefusedBeforeDecoding) {
    Bytes png = png_;  // IHDR width and height (big-endian) at bytes 16 and 20
    png[16] = 0, png[17] = 0, png[18] = 0x9c, png[19] = 0x40;  // 40000
    png[20] = 0, png[21] = 0, png[22] = 0x9c, png[23] = 0x40;
    const auto decoded = ImageDecoder::Decode(png);
    EXPECT_FALSE(decoded);
    EXPECT_NE(decoded.error.find("too large"), std::string::npos) << decoded.error;

    Bytes gif = kGif;  // the first frame claims 65535 x 65535
    gif[30] = gif[31] = gif[32] = gif[33] = 0xff;
    EXPECT_FALSE(ImageDecoder::Decode(gif));
}

TEST(ImageDecoder, ACorruptFirstGifFrameIsNotSkippedForALaterHugeOne) {
    // Found by fuzzing: the first frame's data is corrupt, and a later byte 0x2c reads as a
    // descriptor asking for a 65535 x 65535 frame. Only the first frame is ever read.
    const Bytes gif = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0x00, 0xff, 0x00, 0x2c, 0x01,
        0x38, 0x39, 0x00, 0x38, 0x39, 0x61, 0x00, 0xfb, 0x02, 0x00, 0x81, 0x00, 0x00, 0xff, 0x00,
        0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00,
        0x00, 0x03, 0x00, 0x2c, 0xb3, 0xff, 0xff, 0xff, 0x02, 0x00, 0x39, 0x61, 0x02, 0x46, 0x00,
        0x38, 0x02, 0x00, 0x00, 0xff, 0x00, 0x2c, 0x01, 0x38, 0x39, 0x00, 0x38, 0x39, 0x61, 0x00,
        0xfb, 0x02, 0x00, 0x81, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff,
        0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x03, 0x00, 0x2c, 0xb3, 0xff, 0xff,
        0xff, 0xff, 0xff, 0xff, 0xff, 0x20, 0x02, 0x03, 0x44, 0x00, 0xfb, 0x02, 0x00, 0x81, 0x00,
        0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x02, 0x04, 0x02, 0x00, 0x00, 0x02, 0x03,
        0x44, 0x02, 0x00, 0x00, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02,
        0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02,
        0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02,
        0x02, 0x02, 0x24, 0xdd, 0x03, 0x00, 0x10, 0x61, 0x00, 0x00, 0x02, 0x03, 0x44, 0x00, 0xfb,
        0x02, 0x00, 0x81, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x02, 0x00, 0x02,
        0x00, 0x00, 0x02, 0x03, 0x44, 0x33, 0x05, 0x00, 0x3b};
    const auto decoded = ImageDecoder::Decode(gif);
    EXPECT_FALSE(decoded);
    EXPECT_FALSE(decoded.error.empty());
}

TEST_F(Pictures, DecodesFromManyThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                const Bytes* input[] = {&png_, &jpeg_, &webp_, &kGif};
                const auto decoded = ImageDecoder::Decode(*input[(t + i) % 4]);
                if (!decoded) ++failures;
                const Bytes junk = {'G', 'I', 'F', '8', '9', 'a', 1};
                if (ImageDecoder::Decode(junk)) ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

namespace {

// The offset of the first frame header (SOF0 or SOF2) of a JPEG.
std::size_t FrameHeader(const Bytes& jpeg) {
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && (jpeg[i + 1] == 0xc0 || jpeg[i + 1] == 0xc2)) return i;
    return 0;
}

// Writes the big-endian 16-bit `value` at `at`.
void PutBe16(Bytes& bytes, std::size_t at, unsigned value) {
    bytes[at] = std::uint8_t(value >> 8);
    bytes[at + 1] = std::uint8_t(value);
}

void ExpectColour(const platform::PixelBuffer& picture, int x, int y, int r, int g, int b,
                  int tolerance = 12) {
    const std::uint8_t* p = picture.At(x, y);
    EXPECT_NEAR(p[0], r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], b, tolerance) << "at " << x << "," << y;
    EXPECT_EQ(p[3], 255) << "at " << x << "," << y;
}

// The four-colour palette of the GIF tests: red, green, blue, white.
const std::vector<std::uint8_t> kPalette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

}  // namespace

// Other encodings of each format: what the libraries write for real pictures.
TEST(ImageDecoder, ProgressiveCmykAndLossyVariantsDecode) {
    const Bytes halves = Halves(64, 32);
    struct Case {
        const char* name;
        Bytes file;
        int tolerance;
    };
    // Adobe CMYK is stored inverted: red is C=255 M=0 Y=0 K=255, the bytes of opaque red.
    const Bytes cmyk = halves;
    const std::vector<Case> cases = {
        {"baseline JPEG", encoders::Jpeg(halves, 64, 32), 12},
        {"progressive JPEG", encoders::Jpeg(halves, 64, 32, 95, true), 12},
        {"CMYK JPEG", encoders::Jpeg(cmyk, 64, 32, 95, false, TJPF_CMYK), 16},
        {"lossy WebP", encoders::WebPLossy(halves, 64, 32), 24},
        {"lossless WebP", encoders::WebPLossless(halves, 64, 32), 0},
        {"PNG", encoders::Png(halves, 64, 32), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        const auto decoded = ImageDecoder::Decode(c.file);
        ASSERT_TRUE(decoded) << decoded.error;
        ASSERT_EQ(decoded.image->width, 64);
        ASSERT_EQ(decoded.image->height, 32);
        ExpectColour(*decoded.image, 8, 16, 255, 0, 0, c.tolerance);
        ExpectColour(*decoded.image, 56, 16, 0, 0, 255, c.tolerance);
    }
}

TEST(ImageDecoder, JpegDecodesScaledToTheSmallestSizeThatCoversTheTarget) {
    const Bytes jpeg = encoders::Jpeg(Halves(64, 32), 64, 32);
    struct Case {
        int targetWidth, targetHeight;
        int width, height;
    };
    const std::vector<Case> cases = {
        {0, 0, 64, 32},      // no target: full size
        {8, 4, 8, 4},        // 1/8
        {16, 8, 16, 8},      // 1/4
        {10, 10, 32, 16},    // 1/4 would give 8 rows: 1/2
        {33, 1, 64, 32},     // wider than half: full size
        {100, 100, 64, 32},  // larger than the picture: full size, never enlarged
        {16, 0, 16, 8},      // a zero side covers anything
        {0, 3, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.targetWidth) + " x " + std::to_string(c.targetHeight));
        const auto decoded = ImageDecoder::Decode(jpeg, {c.targetWidth, c.targetHeight});
        ASSERT_TRUE(decoded) << decoded.error;
        ASSERT_EQ(decoded.image->width, c.width);
        ASSERT_EQ(decoded.image->height, c.height);
        ASSERT_EQ(decoded.image->rgba.size(), std::size_t(c.width) * c.height * 4);
        ExpectColour(*decoded.image, c.width / 8, c.height / 2, 255, 0, 0, 16);
        ExpectColour(*decoded.image, c.width - 1 - c.width / 8, c.height / 2, 0, 0, 255, 16);
    }
    // Other formats ignore the target.
    const Bytes png = encoders::Png(Halves(64, 32), 64, 32);
    const auto decoded = ImageDecoder::Decode(png, {8, 4});
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.image->width, 64);
}

TEST(ImageDecoder, GifFramesWithTransparencyAndInterlacingDecodeExactly) {
    // 3 x 10 (more than eight rows, so all four interlace passes hold rows).
    std::vector<std::uint8_t> indices(30), other(30, 2);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = std::uint8_t((i / 3 + i) % 4);
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "progressive rows");
        // Two frames: only the first is shown.
        const Bytes gif = encoders::Gif({indices, other}, 3, 10, kPalette, 3, interlaced);
        ASSERT_FALSE(gif.empty());
        const auto decoded = ImageDecoder::Decode(gif);
        ASSERT_TRUE(decoded) << decoded.error;
        ASSERT_EQ(decoded.image->width, 3);
        ASSERT_EQ(decoded.image->height, 10);
        Bytes expected;
        for (const std::uint8_t index : indices) {
            expected.insert(expected.end(), kPalette.begin() + index * 3,
                            kPalette.begin() + index * 3 + 3);
            expected.push_back(index == 3 ? 0 : 255);  // index 3 is the transparent one
        }
        EXPECT_EQ(decoded.image->rgba, expected);
    }
}

// Broken files of every kind: each ends in an error that says what is wrong, never in a crash
// or a picture of the wrong size.
TEST(ImageDecoder, GifIndicesPastTheColourTableAreBlack) {
    // The LZW data of kGif (indices 0 1 / 2 3) under a table of two colours.
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 2, 0,    2,    0,    0x80, 0,
                       0,   255, 0,   0,   0,   255, 0, 0x2c, 0,    0,    0,    0,
                       2,   0,   2,   0,   0,   2,   3, 0x44, 0x34, 0x05, 0,    0x3b};
    const auto decoded = ImageDecoder::Decode(gif);
    ASSERT_TRUE(decoded) << decoded.error;
    const Bytes expected = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    EXPECT_EQ(decoded.image->rgba, expected);
}

TEST_F(Pictures, BrokenFilesAreRefusedWithAReason) {
    struct Case {
        const char* name;
        Bytes file;
        const char* error;  // a part of the error text
    };
    std::vector<Case> cases;
    const auto patched = [](Bytes bytes, std::size_t at, std::initializer_list<std::uint8_t> b) {
        std::copy(b.begin(), b.end(), bytes.begin() + long(at));
        return bytes;
    };

    // Sizes over the bound (stated in the header; refused before any pixel buffer).
    cases.push_back({"PNG 40000 x 40000", patched(png_, 16, {0, 0, 0x9c, 0x40, 0, 0, 0x9c, 0x40}),
                     "too large"});
    cases.push_back({"PNG 16000 x 16000 (sides fit, pixels do not)",
                     patched(png_, 16, {0, 0, 0x3e, 0x80, 0, 0, 0x3e, 0x80}), "too large"});
    Bytes jpegHuge = jpeg_;
    PutBe16(jpegHuge, FrameHeader(jpeg_) + 5, 0xffff);  // height
    PutBe16(jpegHuge, FrameHeader(jpeg_) + 7, 0xffff);  // width
    cases.push_back({"JPEG 65535 x 65535", jpegHuge, "too large"});
    cases.push_back(
        {"GIF frame 65535 x 65535", patched(kGif, 30, {0xff, 0xff, 0xff, 0xff}), "too large"});
    cases.push_back(
        {"GIF screen 65535 x 65535", patched(kGif, 6, {0xff, 0xff, 0xff, 0xff}), "too large"});
    // Progressive JPEG: 16384 x 4096 fits the pixel bound, but its coefficients do not fit
    // the working memory.
    Bytes progressive = encoders::Jpeg(Halves(64, 32), 64, 32, 90, true);
    PutBe16(progressive, FrameHeader(progressive) + 5, 4096);
    PutBe16(progressive, FrameHeader(progressive) + 7, 16384);
    cases.push_back({"progressive JPEG 16384 x 4096", progressive, "memory"});

    // Zero sizes.
    cases.push_back({"PNG 0 x 2", patched(png_, 16, {0, 0, 0, 0}), "header"});
    Bytes jpegZero = jpeg_;
    PutBe16(jpegZero, FrameHeader(jpeg_) + 5, 0);
    cases.push_back({"JPEG 16 x 0", jpegZero, "header"});
    cases.push_back({"GIF frame 0 x 0", patched(kGif, 30, {0, 0, 0, 0}), "header"});

    // Damaged data behind a sound header.
    cases.push_back(
        {"PNG with damaged picture data", patched(png_, png_.size() - 20, {0x55}), "PNG"});
    // The entropy-coded data cut in half, the end-of-image marker still there.
    std::size_t scan = FrameHeader(jpeg_);
    while (!(jpeg_[scan] == 0xff && jpeg_[scan + 1] == 0xda)) ++scan;
    Bytes jpegShort(jpeg_.begin(), jpeg_.end() - long(jpeg_.size() - scan) / 2);
    jpegShort.insert(jpegShort.end(), {0xff, 0xd9});
    cases.push_back({"JPEG whose data ends before its picture", jpegShort, "remature end"});
    // LZW: the clear code (4), then code 7 (not defined yet), then no more data.
    cases.push_back(
        {"GIF whose LZW data stops short", patched(kGif, 36, {1, 0x3c, 0, 0x3b}), "GIF"});
    // LZW: the end code (5) before any pixel.
    cases.push_back(
        {"GIF whose LZW data ends at once", patched(kGif, 36, {1, 0x2c, 0, 0x3b}), "GIF"});
    // The 41-byte GIF on which SDL_image's loader freed a wild pointer (found by fuzzing).
    cases.push_back(
        {"GIF that crashed SDL_image",
         {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0x00, 0xff, 0x00, 0x2c,
          0x01, 0x38, 0x39, 0x00, 0x38, 0x39, 0x61, 0x00, 0x2c, 0x01, 0x0f, 0x39, 0x00, 0x38,
          0x39, 0x11, 0x00, 0x00, 0x39, 0x1a, 0x16, 0x16, 0x39, 0x61, 0x00, 0x61, 0x00},
         "GIF"});
    // Four thousand and more comment blocks before the first frame.
    Bytes comments(kGif.begin(), kGif.begin() + 25);
    for (int i = 0; i < ImageDecoder::kMaxGifBlocks + 1; ++i)
        comments.insert(comments.end(), {0x21, 0xfe, 1, 'x', 0});
    comments.insert(comments.end(), kGif.begin() + 25, kGif.end());
    cases.push_back({"GIF with too many blocks", comments, "too many blocks"});
    // An extended WebP header announcing an animation (canvas 3 x 2).
    const Bytes animated = {'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8',
                            'X', 10,  0,   0,   0,  2, 0, 0, 0,   2,   0,   0,   1,   0,   0};
    cases.push_back({"animated WebP", animated, "animated"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = ImageDecoder::Decode(c.file);
        EXPECT_FALSE(decoded);
        EXPECT_NE(decoded.error.find(c.error), std::string::npos) << decoded.error;
    }

    // A few comment blocks are fine.
    Bytes someComments(kGif.begin(), kGif.begin() + 25);
    for (int i = 0; i < 10; ++i) someComments.insert(someComments.end(), {0x21, 0xfe, 1, 'x', 0});
    someComments.insert(someComments.end(), kGif.begin() + 25, kGif.end());
    EXPECT_TRUE(ImageDecoder::Decode(someComments));
}
