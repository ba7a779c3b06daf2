#include "platform/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <webp/encode.h>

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

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

SDL_Surface* MakeSurface(int w, int h, const std::uint8_t* rgba) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, rgba + y * w * 4, w * 4);
    }
    return s;
}

// Pictures written by real encoders (SDL_image's PNG and JPEG writers, libwebp).
class Pictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // As the program does at start, on the main thread.
        ImageDecoder::Initialize();
        TempFolder temp;
        SDL_Surface* small = MakeSurface(3, 2, kPixels.data());
        ASSERT_EQ(IMG_SavePNG(small, (temp.path() / "a.png").c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(small);
        png_ = ReadFile(temp.path() / "a.png");

        // 16 x 8: left half red, right half blue (JPEG is lossy; flat areas survive).
        std::vector<std::uint8_t> halves(16 * 8 * 4);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                std::uint8_t* p = &halves[(y * 16 + x) * 4];
                p[0] = x < 8 ? 255 : 0;
                p[2] = x < 8 ? 0 : 255;
                p[3] = 255;
            }
        }
        SDL_Surface* wide = MakeSurface(16, 8, halves.data());
        ASSERT_EQ(IMG_SaveJPG(wide, (temp.path() / "a.jpg").c_str(), 95), 0) << IMG_GetError();
        SDL_FreeSurface(wide);
        jpeg_ = ReadFile(temp.path() / "a.jpg");

        // Lossless, keeping the colour of the fully transparent pixel as it is.
        WebPConfig config;
        ASSERT_TRUE(WebPConfigInit(&config));
        config.lossless = 1;
        config.exact = 1;
        WebPPicture picture;
        ASSERT_TRUE(WebPPictureInit(&picture));
        picture.use_argb = 1;
        picture.width = 3;
        picture.height = 2;
        ASSERT_TRUE(WebPPictureImportRGBA(&picture, kPixels.data(), 3 * 4));
        WebPMemoryWriter writer;
        WebPMemoryWriterInit(&writer);
        picture.writer = WebPMemoryWrite;
        picture.custom_ptr = &writer;
        ASSERT_TRUE(WebPEncode(&config, &picture)) << picture.error_code;
        webp_.assign(writer.mem, writer.mem + writer.size);
        WebPMemoryWriterClear(&writer);
        WebPPictureFree(&picture);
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

TEST(ImageDecoder, ACorruptGifCannotMakeSdlAllocateGigabytes) {
    // Found by fuzzing: the first frame's data is corrupt, so SDL_image's GIF reader goes on
    // to a later byte 0x2c whose "descriptor" asks for a 65535 x 65535 frame.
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
    ImageDecoder::Initialize();
    void* huge = SDL_malloc(std::size_t(ImageDecoder::kMaxPixels) * 8);
    EXPECT_EQ(huge, nullptr);
    SDL_free(huge);
    void* fine = SDL_malloc(1024);
    EXPECT_NE(fine, nullptr);
    SDL_free(fine);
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
