// The OpenGL renderer drawing real frames on an Xvfb server (Mesa's software OpenGL); every
// test reads the pixels back.
#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "gfx/Renderer2D.h"
#include "gfx/SceneRenderer.h"
#include "gfx/Texture.h"
#include "gfx/Window.h"
#include "host/Graphics.h"
#include "host/Harness.h"
#include "host/InputField.h"
#include "host/Picture.h"
#include "platform/Clock.h"
#include "support/TempFolder.h"
#include "support/Xvfb.h"

namespace {

using gfx::Color;
using gfx::Mat4;
using gfx::Quad;
using gfx::RectF;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Rgba {
    int r, g, b, a;
};

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& x = test_support::Xvfb::Shared();
        ASSERT_TRUE(x.ok()) << x.error();
        gfx::WindowOptions options;
        options.title = "vintorelk gfx test";
        options.width = kWidth;
        options.height = kHeight;
        options.resizable = false;
        options.vsync = false;
        std::string error;
        window_ = gfx::Window::Open(options, &error);
        ASSERT_TRUE(window_) << error;
        ASSERT_EQ(window_->drawableWidth(), kWidth);
        renderer_ = gfx::Renderer2D::Create(Engine());
        ASSERT_TRUE(renderer_);
    }

    static std::shared_ptr<gfx::TextEngine> Engine() {
        static auto engine = std::make_shared<gfx::TextEngine>();
        return engine;
    }

    // Draws one frame and returns its pixels.
    gfx::Image Frame(const std::function<void(gfx::Renderer&)>& draw, Color clear = {0, 0, 0, 1}) {
        renderer_->BeginFrame({kWidth, kHeight, 0, 0, clear, true});
        draw(*renderer_);
        gfx::Image image = renderer_->Screenshot();
        renderer_->EndFrame();
        window_->Present();
        return image;
    }

    // The pixel whose lower-left corner is frame point (x, y), y counted up from the bottom.
    static Rgba At(const gfx::Image& image, int x, int y) {
        const std::uint8_t* p = image.At(x, image.height - 1 - y);
        if (!p) return {-1, -1, -1, -1};
        return {p[0], p[1], p[2], p[3]};
    }
    static bool Near(Rgba p, Rgba want, int tolerance = 3) {
        return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
               std::abs(p.b - want.b) <= tolerance;
    }
    static bool IsBackground(const gfx::Image& image, int x, int y) {
        Rgba p = At(image, x, y);
        return p.r == 0 && p.g == 0 && p.b == 0;
    }
    // Bounds (frame coordinates, inclusive) of every pixel that is not black.
    static RectF Ink(const gfx::Image& image, const RectF& within = {0, 0, kWidth, kHeight},
                     int* count = nullptr) {
        int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1, n = 0;
        for (int y = static_cast<int>(within.y); y < static_cast<int>(within.Top()); ++y)
            for (int x = static_cast<int>(within.x); x < static_cast<int>(within.Right()); ++x) {
                if (IsBackground(image, x, y)) continue;
                ++n;
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        if (count) *count = n;
        if (x1 < 0) return {};
        return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0 + 1),
                static_cast<float>(y1 - y0 + 1)};
    }
    static Quad Solid(RectF rect, Color color, Mat4 transform = {}) {
        Quad q;
        q.rect = rect;
        q.color = color;
        q.transform = transform;
        return q;
    }
    static Mat4 TurnAbout(const RectF& r, float degrees, float scale = 1) {
        return Mat4::AroundPivot(r.x + r.width / 2, r.y + r.height / 2, degrees, scale, scale);
    }

    std::unique_ptr<gfx::Window> window_;
    std::unique_ptr<gfx::Renderer2D> renderer_;
};

TEST_F(RenderTest, TintedQuadsBlendWithPremultipliedAlpha) {
    auto image = Frame([](gfx::Renderer& r) {
        r.DrawQuad(Solid({100, 80, 60, 40}, {1, 0.5f, 0.25f, 1}));
        r.DrawQuad(Solid({200, 80, 60, 40}, {1, 1, 1, 1}));
        r.DrawQuad(Solid({200, 80, 60, 40}, {1, 0, 0, 0.5f}));  // half red over white
    });
    EXPECT_TRUE(Near(At(image, 130, 100), {255, 128, 64, 255}));
    EXPECT_TRUE(Near(At(image, 230, 100), {255, 128, 128, 255}));
    // Exact edges: the pixels just outside are untouched.
    EXPECT_TRUE(Near(At(image, 100, 80), {255, 128, 64, 255}));
    EXPECT_TRUE(Near(At(image, 159, 119), {255, 128, 64, 255}));
    EXPECT_TRUE(IsBackground(image, 99, 100));
    EXPECT_TRUE(IsBackground(image, 160, 100));
    EXPECT_TRUE(IsBackground(image, 130, 79));
    EXPECT_TRUE(IsBackground(image, 130, 120));
    EXPECT_EQ(renderer_->stats().quads, 3u);
    EXPECT_EQ(renderer_->stats().drawCalls, 1u) << "solid quads share one draw call";
}

TEST_F(RenderTest, OverlappingQuadsDrawInOrderAcrossBatches) {
    const std::uint8_t green[4] = {0, 255, 0, 255};
    auto image = Frame([&](gfx::Renderer& r) {
        r.DrawQuad(Solid({50, 50, 100, 100}, {1, 0, 0, 1}));
        Quad picture = Solid({75, 75, 100, 100}, {1, 1, 1, 1});
        picture.texture = r.PictureTexture(green, 1, {green, 1, 1});
        r.DrawQuad(picture);
        r.DrawQuad(Solid({100, 100, 100, 100}, {0, 0, 1, 1}));
    });
    EXPECT_TRUE(Near(At(image, 60, 60), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(image, 90, 90), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At(image, 120, 120), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(At(image, 190, 190), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(At(image, 170, 80), {0, 255, 0, 255}));
}

TEST_F(RenderTest, MasksClipTheirChildren) {
    const Color red{1, 0, 0, 1};
    const RectF all{0, 0, kWidth, kHeight};
    struct Probe {
        int x, y;
        bool inside;
    };
    struct Case {
        const char* name;
        std::vector<gfx::Mask> masks;
        std::vector<Probe> probes;
        bool stencil;
    };
    const RectF bar{110, 100, 100, 40};  // centred on (160, 120)
    const Case cases[] = {
        {"axis-aligned",
         {{{50, 50, 100, 60}, {}, 0}},
         {{50, 80, true},
          {149, 80, true},
          {49, 80, false},
          {150, 80, false},
          {100, 49, false},
          {100, 110, false},
          {100, 109, true}},
         false},
        {"scaled and moved axis-aligned",
         {{{0, 0, 50, 30}, Mat4::Translate(100, 100) * Mat4::Scale(2, 2), 0}},
         {{100, 100, true}, {199, 159, true}, {200, 130, false}, {99, 130, false}},
         false},
        // A quarter turn is still an axis-aligned box on screen: the scissor does it.
        {"turned 90 degrees",
         {{bar, TurnAbout(bar, 90), 0}},
         {{160, 165, true},
          {160, 75, true},
          {120, 120, false},
          {200, 120, false},
          {160, 175, false}},
         false},
        {"turned 30 degrees",
         {{bar, TurnAbout(bar, 30), 0}},
         {{160, 120, true}, {199, 142, true}, {200, 105, false}, {120, 120, false}},
         true},
        {"nested: intersection of a box and a turned bar",
         {{{0, 0, kWidth, 130}, {}, 0}, {bar, TurnAbout(bar, 30), 0}},
         {{160, 120, true}, {199, 142, false}, {121, 98, true}, {200, 105, false}},
         true},
        {"nested: two turned bars cross",
         {{bar, TurnAbout(bar, 45), 0}, {bar, TurnAbout(bar, -45), 0}},
         {{160, 120, true}, {185, 145, false}, {135, 145, false}, {200, 120, false}},
         true},
        {"rounded corners",
         {{{100, 60, 120, 120}, {}, 30}},
         {{160, 120, true}, {102, 62, false}, {108, 120, true}, {217, 177, false}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Frame([&](gfx::Renderer& r) {
            for (const auto& m : c.masks) r.PushMask(m);
            EXPECT_EQ(r.maskDepth(), static_cast<int>(c.masks.size()));
            r.DrawQuad(Solid(all, red));
            for (size_t i = 0; i < c.masks.size(); ++i) r.PopMask();
            // Once popped, nothing clips.
            r.DrawQuad(Solid({0, 0, 10, 10}, {0, 1, 0, 1}));
            r.DrawQuad(Solid({kWidth - 10, kHeight - 10, 10, 10}, {0, 1, 0, 1}));
        });
        for (const Probe& p : c.probes) {
            Rgba got = At(image, p.x, p.y);
            if (p.inside)
                EXPECT_TRUE(Near(got, {255, 0, 0, 255})) << p.x << "," << p.y << " " << got.r;
            else
                EXPECT_TRUE(IsBackground(image, p.x, p.y)) << p.x << "," << p.y << " " << got.r;
        }
        EXPECT_TRUE(Near(At(image, 5, 5), {0, 255, 0, 255}));
        EXPECT_TRUE(Near(At(image, kWidth - 5, kHeight - 5), {0, 255, 0, 255}));
        EXPECT_EQ(renderer_->stats().stencilMasks > 0, c.stencil);
    }
}

TEST_F(RenderTest, TurnedAndScaledPanelsChangeTheirBounds) {
    const RectF panel{100, 100, 120, 40};  // centre (160, 120)
    struct Case {
        float degrees, scale;
        RectF bounds;
    };
    const Case cases[] = {
        {0, 1, panel},
        {90, 1, {140, 60, 40, 120}},
        {0, 1.2f, {88, 96, 144, 48}},
        {-90, 1.2f, {136, 48, 48, 144}},
    };
    for (const Case& c : cases) {
        auto image = Frame([&](gfx::Renderer& r) {
            r.DrawQuad(Solid(panel, {1, 1, 1, 1}, TurnAbout(panel, c.degrees, c.scale)));
        });
        RectF ink = Ink(image);
        EXPECT_EQ(ink, c.bounds) << c.degrees << " degrees, scale " << c.scale << ": " << ink.x
                                 << "," << ink.y << " " << ink.width << "x" << ink.height;
    }
}

TEST_F(RenderTest, TextHasInkInsideItsBoxOnly) {
    struct Case {
        const char* text;
        gfx::HAlign align;
    };
    const Case cases[] = {
        {"Digital showroom for surface materials", gfx::HAlign::Left},
        {"数字展厅：表面材料的颜色与样本", gfx::HAlign::Center},
        {"Colour 颜色 cards 卡片 and sample books 样本册", gfx::HAlign::Right},
    };
    const RectF box{40, 50, 200, 130};
    for (const Case& c : cases) {
        gfx::TextStyle style;
        style.size = 22;
        style.hAlign = c.align;
        auto layout = Engine()->Layout(c.text, style, box.width, box.height);
        ASSERT_GE(layout->lines.size(), 2u) << c.text;
        auto image = Frame([&](gfx::Renderer& r) {
            r.DrawText(*layout, Mat4::Translate(box.x, box.y), {1, 1, 1, 1});
        });
        int inside = 0, everywhere = 0;
        Ink(image, box, &inside);
        Ink(image, {0, 0, kWidth, kHeight}, &everywhere);
        EXPECT_GT(inside, 300) << c.text;
        EXPECT_EQ(everywhere, inside) << c.text << ": ink outside the box";
    }
}

TEST_F(RenderTest, UnchangedLabelsRasteriseNothing) {
    gfx::TextStyle style;
    style.size = 18;
    auto draw = [&](gfx::Renderer& r) {
        for (int i = 0; i < 4; ++i) {
            auto layout = r.text().Layout("Tile 样本 " + std::to_string(i), style, 150, 30);
            r.DrawText(*layout, Mat4::Translate(10, 10.0f + 40 * i), {1, 1, 1, 1});
        }
        r.DrawIcon("favorite", {200, 100, 48, 48}, {}, {1, 0, 0, 1});
    };
    Frame(draw);
    auto glyphs = renderer_->stats().glyphsRasterized;
    auto layouts = Engine()->counters().layoutsComputed;
    EXPECT_GT(glyphs, 5u);
    auto image = Frame(draw);
    EXPECT_EQ(renderer_->stats().glyphsRasterized, glyphs);
    EXPECT_EQ(Engine()->counters().layoutsComputed, layouts);
    EXPECT_GT(renderer_->stats().textGlyphs, 20u);
    // The icon draws red ink inside its rectangle.
    int icon = 0;
    Ink(image, {200, 100, 48, 48}, &icon);
    EXPECT_GT(icon, 200);
    EXPECT_FALSE(renderer_->DrawIcon("no_such_icon", {0, 0, 10, 10}, {}, {1, 1, 1, 1}));
}

TEST_F(RenderTest, RenderTargetShownByAQuad) {
    auto target = gfx::RenderTarget::Create(64, 64);
    ASSERT_TRUE(target);
    auto image = Frame([&](gfx::Renderer& r) {
        r.BeginTarget(*target, {0, 1, 0, 1});
        r.DrawQuad(Solid({0, 32, 64, 32}, {1, 0, 0, 1}));  // upper half red
        r.EndTarget();
        Quad show = Solid({100, 100, 64, 64}, {1, 1, 1, 1});
        show.texture = target->texture();
        r.DrawQuad(show);
    });
    EXPECT_TRUE(Near(At(image, 132, 150), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(image, 132, 110), {0, 255, 0, 255}));
    EXPECT_TRUE(IsBackground(image, 99, 132));
    // Its own pixels read back top row first.
    auto pixels = target->ReadPixels();
    ASSERT_EQ(pixels.size(), 64u * 64 * 4);
    EXPECT_EQ(pixels[0], 255);                  // top-left: red
    EXPECT_EQ(pixels[(63 * 64) * 4 + 1], 255);  // bottom-left: green
}

TEST_F(RenderTest, PicturesUploadOncePerGeneration) {
    // 2x2: red, green / blue, white.
    std::vector<std::uint8_t> rgba = {255, 0, 0,   255, 0,   255, 0,   255,
                                      0,   0, 255, 255, 255, 255, 255, 255};
    int identity = 0;
    auto draw = [&](std::uint64_t generation) {
        return Frame([&](gfx::Renderer& r) {
            for (float x : {20.0f, 180.0f}) {
                Quad q = Solid({x, 60, 100, 100}, {1, 1, 1, 1});
                q.texture = r.PictureTexture(&identity, generation, {rgba.data(), 2, 2});
                r.DrawQuad(q);
            }
        });
    };
    auto image = draw(1);
    EXPECT_EQ(renderer_->stats().textureUploads, 1u);
    EXPECT_EQ(renderer_->stats().drawCalls, 1u) << "both quads share the texture's batch";
    for (int x : {20, 180}) {
        EXPECT_TRUE(Near(At(image, x + 10, 150), {255, 0, 0, 255}, 8));  // top-left
        EXPECT_TRUE(Near(At(image, x + 90, 150), {0, 255, 0, 255}, 8));  // top-right
        EXPECT_TRUE(Near(At(image, x + 10, 70), {0, 0, 255, 255}, 8));   // bottom-left
        EXPECT_TRUE(Near(At(image, x + 90, 70), {255, 255, 255, 255}, 8));
    }
    draw(1);
    EXPECT_EQ(renderer_->stats().textureUploads, 1u);
    rgba[0] = 0;  // the picture changed: new generation, one new upload
    image = draw(2);
    EXPECT_EQ(renderer_->stats().textureUploads, 2u);
    EXPECT_TRUE(Near(At(image, 30, 150), {0, 0, 0, 255}, 8));
    EXPECT_EQ(renderer_->textures().size(), 1u);
    renderer_->ReleasePicture(&identity);
    EXPECT_EQ(renderer_->textures().size(), 0u);
    EXPECT_EQ(renderer_->textures().bytes(), 0u);
}

// Past the texture budget, what the last frame did not draw goes, least recently drawn
// first; what it drew stays even over the budget, and a picture that comes back uploads again.
TEST_F(RenderTest, TexturesPastTheBudgetGoLeastRecentlyDrawnFirst) {
    std::vector<std::uint8_t> rgba(16 * 16 * 4, 200);  // 1 KiB a texture
    int pictures[4] = {};
    auto draw = [&](std::vector<int> which) {
        Frame([&](gfx::Renderer& r) {
            for (int i : which) {
                Quad q = Solid({10.0f + 40 * i, 10, 30, 30}, {1, 1, 1, 1});
                q.texture = r.PictureTexture(&pictures[i], 1, {rgba.data(), 16, 16});
                r.DrawQuad(q);
            }
        });
    };
    renderer_->textures().SetBudget(2 * 1024);
    draw({0, 1, 2, 3});
    EXPECT_EQ(renderer_->textures().size(), 4u) << "all four were drawn by the frame";
    draw({3});
    draw({2});
    // The budget keeps two: 2 (this frame) and 3 (the one before); 0 and 1 went.
    EXPECT_EQ(renderer_->textures().size(), 2u);
    EXPECT_LE(renderer_->textures().bytes(), 2u * 1024);
    EXPECT_TRUE(renderer_->textures().Find(&pictures[2]));
    EXPECT_TRUE(renderer_->textures().Find(&pictures[3]));
    const auto uploads = renderer_->stats().textureUploads;
    draw({0});
    EXPECT_EQ(renderer_->stats().textureUploads, uploads + 1) << "0 came back and uploaded";
    EXPECT_TRUE(renderer_->textures().Find(&pictures[0]));
    EXPECT_FALSE(renderer_->textures().Find(&pictures[3])) << "the least recently drawn went";
}

TEST_F(RenderTest, RoundedCornersBordersAndShadows) {
    auto image = Frame([](gfx::Renderer& r) {
        Quad card = Solid({40, 40, 120, 100}, {1, 1, 1, 1});
        card.cornerRadius = 24;
        r.DrawQuad(card);
        Quad ring = Solid({200, 40, 100, 100}, {0, 0.5f, 1, 1});
        ring.cornerRadius = 16;
        ring.borderWidth = 4;
        r.DrawQuad(ring);
        r.DrawShadow({60, 170, 200, 50}, {}, 12, 16, {0, 0}, {1, 1, 1, 1});
    });
    EXPECT_TRUE(Near(At(image, 100, 90), {255, 255, 255, 255}));
    EXPECT_TRUE(IsBackground(image, 41, 41));                    // cut corner
    EXPECT_TRUE(Near(At(image, 41, 90), {255, 255, 255, 255}));  // straight edge
    // Pixels along the arc are partly covered (antialiased), not a hard staircase.
    int partial = 0;
    for (int y = 40; y < 64; ++y)
        for (int x = 40; x < 64; ++x) {
            int v = At(image, x, y).r;
            if (v > 20 && v < 235) ++partial;
        }
    EXPECT_GE(partial, 20);
    EXPECT_TRUE(Near(At(image, 201, 90), {0, 128, 255, 255}));  // ring
    EXPECT_TRUE(IsBackground(image, 250, 90));                  // hollow middle
    // The shadow is solid in the middle and fades towards and past its edge.
    Rgba middle = At(image, 160, 195), edge = At(image, 160, 220), outside = At(image, 160, 226);
    EXPECT_GT(middle.r, 240);
    EXPECT_GT(edge.r, 60);
    EXPECT_LT(edge.r, 200);
    EXPECT_LT(outside.r, edge.r);
}

TEST_F(RenderTest, ScreenshotIsWrittenAsPng) {
    auto image = Frame([](gfx::Renderer& r) {
        r.DrawQuad(Solid({0, 0, 10, 10}, {1, 0, 0, 1}));  // bottom-left corner
    });
    test_support::TempFolder temp("gfx-shot");
    const std::filesystem::path& dir = temp.path();
    std::string path = (dir / "frame.png").string();
    std::string error;
    ASSERT_TRUE(gfx::SavePng(path, image, &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str()));
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(png.width, static_cast<unsigned>(kWidth));
    EXPECT_EQ(png.height, static_cast<unsigned>(kHeight));
    EXPECT_EQ(pixels, image.rgba);
    size_t bottomLeft = static_cast<size_t>(kHeight - 1) * kWidth * 4;
    EXPECT_EQ(pixels[bottomLeft], 255);
    EXPECT_EQ(pixels[0], 0);
    // A folder that does not exist is an error, not a crash or a silent success.
    EXPECT_FALSE(gfx::SavePng((dir / "missing" / "x.png").string(), image, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(RenderTest, LogicalSizeScalesToTheFramebuffer) {
    // Half-size frame coordinates, as on a HiDPI screen with a pixel ratio of 2.
    renderer_->BeginFrame({kWidth, kHeight, kWidth / 2.0f, kHeight / 2.0f, {0, 0, 0, 1}, true});
    renderer_->DrawQuad(Solid({10, 10, 20, 20}, {1, 1, 1, 1}));
    renderer_->PushMask({{50, 50, 40, 30}, {}, 0});
    renderer_->DrawQuad(Solid({0, 0, kWidth, kHeight}, {1, 0, 0, 1}));
    renderer_->PopMask();
    auto image = renderer_->Screenshot();
    renderer_->EndFrame();
    EXPECT_EQ(Ink(image, {0, 0, 80, 80}), (RectF{20, 20, 40, 40}));
    EXPECT_EQ(Ink(image, {80, 80, kWidth - 80, kHeight - 80}), (RectF{100, 100, 80, 60}));
}

TEST_F(RenderTest, CustomProjectionDrawsAndClipsInItsSpace) {
    auto image = Frame([](gfx::Renderer& r) {
        r.SetProjection(Mat4{});              // frame coordinates are clip space
        r.PushMask({{-1, -1, 1, 2}, {}, 0});  // left half; needs the stencil here
        r.DrawQuad(Solid({-0.5f, -0.5f, 1, 1}, {1, 1, 1, 1}));
        r.PopMask();
        r.ResetProjection();
        r.DrawQuad(Solid({0, 0, 10, 10}, {0, 1, 0, 1}));
    });
    EXPECT_EQ(Ink(image, {20, 20, kWidth - 40, kHeight - 40}), (RectF{80, 60, 80, 120}));
    EXPECT_EQ(renderer_->stats().stencilMasks, 1u);
    EXPECT_TRUE(Near(At(image, 5, 5), {0, 255, 0, 255}));
}

TEST_F(RenderTest, HiddenWindowStillRenders) {
    renderer_.reset();
    window_.reset();
    gfx::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.hidden = true;
    window_ = gfx::Window::Open(options);
    ASSERT_TRUE(window_);
    renderer_ = gfx::Renderer2D::Create(Engine());
    ASSERT_TRUE(renderer_);
    auto image = Frame([](gfx::Renderer& r) {
        r.DrawQuad(Solid({100, 100, 50, 50}, {1, 0, 1, 1}));
    });
    EXPECT_TRUE(Near(At(image, 120, 120), {255, 0, 255, 255}));
    EXPECT_TRUE(IsBackground(image, 99, 120));
}

// A calm card layout drawn the way the showroom draws its tiles; the PNG goes to
// $VINTORELK_GFX_SHOT_DIR when set, for people to look at.
TEST_F(RenderTest, ShowroomCardsScreenshot) {
    const RectF card{30, 40, 260, 160};
    const RectF photo{42, 92, 236, 96};
    std::vector<std::uint8_t> gradient(64 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = &gradient[(y * 64 + x) * 4];
            p[0] = static_cast<std::uint8_t>(120 + x * 2),
            p[1] = static_cast<std::uint8_t>(100 + y * 3);
            p[2] = 90, p[3] = 255;
        }
    auto image = Frame(
        [&](gfx::Renderer& r) {
            r.DrawShadow(card, {}, 14, 18, {0, -4}, {0, 0, 0, 0.25f});
            Quad q = Solid(card, {1, 1, 1, 1});
            q.cornerRadius = 14;
            r.DrawQuad(q);
            r.PushMask({photo, {}, 10});
            Quad pic = Solid(photo, {1, 1, 1, 1});
            pic.texture = r.PictureTexture(gradient.data(), 1, {gradient.data(), 64, 32});
            r.DrawQuad(pic);
            r.PopMask();
            gfx::TextStyle title;
            title.size = 20;
            title.bold = true;
            r.DrawText(*r.text().Layout("Oak Natural 橡木原色", title, 236, 28),
                       Mat4::Translate(42, 58), Color::FromRgb(0x22262B));
            gfx::TextStyle sub;
            sub.size = 13;
            r.DrawText(*r.text().Layout("Surface 表面 · 1200 × 600 mm", sub, 200, 18),
                       Mat4::Translate(42, 44), Color::FromRgb(0x7A828C));
            r.DrawIcon("favorite_border", {250, 52, 28, 28}, {}, Color::FromRgb(0xC0504D));
        },
        Color::FromRgb(0xEEF0F2));
    // Dark title ink on the white card, the picture masked by rounded corners.
    int dark = 0;
    for (int y = 44; y < 84; ++y)
        for (int x = 42; x < 242; ++x)
            if (At(image, x, y).r < 128) ++dark;
    EXPECT_GT(dark, 300);
    EXPECT_TRUE(Near(At(image, 43, 187), {255, 255, 255, 255}));  // rounded-off photo corner
    EXPECT_FALSE(Near(At(image, 60, 180), {255, 255, 255, 255}));
    if (const char* dir = std::getenv("VINTORELK_GFX_SHOT_DIR")) {
        std::string error;
        EXPECT_TRUE(gfx::SavePng(std::string(dir) + "/gfx-cards.png", image, &error)) << error;
    }
}

}  // namespace

namespace {

// Glyphs rasterised while a frame is being drawn reach the atlas texture in one upload per
// page before the next draw call (not one per glyph): drawn directly, a label's glyphs go up
// with the draw call that ends the batch before it and with its own, at most two uploads per
// label. Text prepared before the first draw call goes up in one upload for the whole frame,
// however many batches follow.
TEST_F(RenderTest, GlyphsUploadOncePerDrawCall) {
    gfx::TextStyle style;
    style.size = 20;
    std::vector<std::shared_ptr<const gfx::TextLayout>> labels;
    for (const char* text : {"Marble 大理石", "Oak veneer 橡木", "Slate 板岩 42"})
        labels.push_back(Engine()->Layout(text, style, 300, 30));
    // Solid quads with a picture between the labels split them into separate batches.
    std::vector<std::uint8_t> white(4 * 4 * 4, 255);
    int identity = 0;
    auto draw = [&](gfx::Renderer& r, bool prepare) {
        if (prepare)
            for (auto& l : labels) r.PrepareText(*l);
        for (size_t i = 0; i < labels.size(); ++i) {
            r.DrawText(*labels[i], Mat4::Translate(10, 20.0f + 60 * i), {1, 1, 1, 1});
            Quad q = Solid({250, 20.0f + 60 * i, 40, 20}, {1, 1, 1, 1});
            q.texture = r.PictureTexture(&identity, 1, {white.data(), 4, 4});
            r.DrawQuad(q);
        }
    };
    struct Case {
        bool prepare;
        std::uint64_t maxUploads;
    };
    for (Case c : {Case{false, 6}, Case{true, 1}}) {
        SCOPED_TRACE(c.prepare ? "prepared" : "drawn directly");
        renderer_->glyphs().Clear();
        const auto before = renderer_->stats().glyphUploads;
        auto image = Frame([&](gfx::Renderer& r) { draw(r, c.prepare); });
        const auto uploads = renderer_->stats().glyphUploads - before;
        EXPECT_GE(uploads, 1u);
        EXPECT_LE(uploads, c.maxUploads);
        EXPECT_GE(renderer_->stats().drawCalls, 6u);
        EXPECT_FALSE(renderer_->glyphs().pendingUpload());
        // Every label has ink where it was drawn: its glyphs were uploaded before use.
        for (size_t i = 0; i < labels.size(); ++i) {
            int ink = 0;
            Ink(image, {10, 20.0f + 60 * i, 230, 30}, &ink);
            EXPECT_GT(ink, 100) << "label " << i;
        }
        // The next frame finds every glyph in place and uploads nothing.
        const auto settled = renderer_->stats().glyphUploads;
        Frame([&](gfx::Renderer& r) { draw(r, c.prepare); });
        EXPECT_EQ(renderer_->stats().glyphUploads, settled);
    }
}

// Pictures carry a full mipmap chain built on the CPU: a fine checkerboard shown much smaller
// comes out as its mean (mid grey), never black (an incomplete chain samples as black) nor
// aliased to one of its colours. Odd sizes keep every row and column in the mean.
TEST_F(RenderTest, PicturesShownSmallAverageTheirPixels) {
    for (int size : {64, 63, 50}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> rgba(static_cast<size_t>(size) * size * 4, 255);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if ((x + y) % 2)
                    for (int c = 0; c < 3; ++c)
                        rgba[(static_cast<size_t>(y) * size + x) * 4 + c] = 0;
        int identity = 0;
        auto image = Frame([&](gfx::Renderer& r) {
            Quad q = Solid({100, 100, 8, 8}, {1, 1, 1, 1});
            q.texture = r.PictureTexture(&identity, 1, {rgba.data(), size, size});
            r.DrawQuad(q);
        });
        Rgba centre = At(image, 104, 104);
        EXPECT_NEAR(centre.r, 128, 24);
        EXPECT_NEAR(centre.g, 128, 24);
        renderer_->ReleasePicture(&identity);
    }
}

// Mipmap chains filtered ahead on another thread draw exactly what the upload's own chain
// draws, shown small and at full size; a chain for other pixels at the same address (another
// size) is not taken.
TEST_F(RenderTest, PreparedMipmapsDrawLikeTheUploadsOwn) {
    constexpr int size = 50;
    auto rgba = std::make_shared<std::vector<std::uint8_t>>(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            for (int c = 0; c < 4; ++c)
                (*rgba)[(static_cast<size_t>(y) * size + x) * 4 + c] = static_cast<std::uint8_t>(
                    c == 3 ? 128 + (x + y) % 2 * 127 : (x * 5 + y * c) % 256);
    auto draw = [&](int side, int pixels) {
        int identity = 0;
        auto image = Frame([&](gfx::Renderer& r) {
            Quad q =
                Solid({100, 100, static_cast<float>(side), static_cast<float>(side)}, {1, 1, 1, 1});
            q.texture = r.PictureTexture(&identity, 1, {rgba->data(), pixels, pixels});
            r.DrawQuad(q);
        });
        renderer_->ReleasePicture(&identity);
        return image;
    };
    for (int side : {6, size}) {
        SCOPED_TRACE(side);
        const gfx::Image own = draw(side, size);
        std::thread worker([&] { gfx::PrepareMipmaps({rgba->data(), size, size}, rgba); });
        worker.join();
        const gfx::Image prepared = draw(side, size);
        EXPECT_EQ(prepared.rgba, own.rgba);
    }
    // Prepared for 50 x 50 pixels, uploaded as a 25 x 25 picture at the same address.
    const gfx::Image own = draw(25, size / 2);
    gfx::PrepareMipmaps({rgba->data(), size, size}, rgba);
    EXPECT_EQ(draw(25, size / 2).rgba, own.rgba);
    gfx::DropPreparedMipmaps();
}

}  // namespace

namespace {

// The scene host's tree drawn through SceneRenderer: one pixel a point, no canvas scaling, so
// a label's local units are frame pixels.
class RenderSceneTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (HasFatalFailure()) return;
        clock_ = std::make_shared<platform::ManualClock>(50.0);
        platform::Clock::SetDefault(clock_);
        harness_ = std::make_unique<host::Harness>(host::Vec2{kWidth, kHeight});
        measurer_ = std::make_unique<gfx::HostTextMeasurer>(*Engine());
        host::TextMeasurer::Install(measurer_.get());
        scene_ = std::make_unique<gfx::SceneRenderer>(*renderer_);
    }
    void TearDown() override {
        scene_.reset();
        harness_.reset();
        host::TextMeasurer::Install(nullptr);
        platform::Clock::SetDefault(nullptr);
    }
    host::ViewObject* Load(const std::string& json) {
        std::string error;
        host::ViewObject* root = harness_->LoadJson(json, nullptr, &error);
        EXPECT_TRUE(root) << error;
        harness_->RunFrames(1);
        return root;
    }
    gfx::Image Draw() {
        gfx::SceneFrame f;
        f.framebufferWidth = kWidth;
        f.framebufferHeight = kHeight;
        f.logicalWidth = kWidth;
        f.logicalHeight = kHeight;
        f.clear = {0, 0, 0, 1};
        scene_->Render(harness_->scene(), f);
        gfx::Image image = renderer_->Screenshot();
        window_->Present();
        return image;
    }
    // Pixels of the column x within [y0, y1) that are not background.
    static int InkInColumn(const gfx::Image& image, int x, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) n += IsBackground(image, x, y) ? 0 : 1;
        return n;
    }

    std::shared_ptr<platform::ManualClock> clock_;
    std::unique_ptr<host::Harness> harness_;
    std::unique_ptr<gfx::HostTextMeasurer> measurer_;
    std::unique_ptr<gfx::SceneRenderer> scene_;
};

// A field at (20, 100), 240 x 40, whose label fills it; "AB " so the caret after the space
// stands clear of the letters' ink.
constexpr const char* kFieldScene = R"({"name": "Canvas", "rect": {"stretch": true},
  "components": [{"type": "Canvas"}],
  "children": [{"name": "Field",
    "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [20, 100], "size": [240, 40]},
    "components": [{"type": "Image", "color": "#000000"},
                   {"type": "InputField", "textComponent": "Field/Text", "text": "AB "}],
    "children": [{"name": "Text", "rect": {"stretch": true},
      "components": [{"type": "Text", "text": "", "fontSize": 20, "color": "#FFFFFF",
                      "alignment": "MiddleLeft", "horizontalOverflow": "Overflow"}]}]}]})";

TEST_F(RenderSceneTest, FocusedFieldShowsABlinkingCaretAfterItsText) {
    Load(kFieldScene);
    auto* field = harness_->Find("Field")->GetComponent<host::InputField>();
    ASSERT_TRUE(field);
    auto* label = harness_->Find("Field/Text")->GetComponent<host::Text>();
    // Where the caret belongs: after the third character of the label's own layout.
    auto layout = Engine()->Layout("AB ", gfx::StyleOf(*label, 1), 240, 40);
    const gfx::RectF box = layout->CaretBox(3);
    const int x = 20 + static_cast<int>(std::lround(box.x));
    const int y0 = 100 + static_cast<int>(box.y) + 2, y1 = 100 + static_cast<int>(box.Top()) - 2;
    ASSERT_GT(box.x, 10);
    ASSERT_GT(y1 - y0, 10);

    auto blurred = Draw();
    EXPECT_EQ(InkInColumn(blurred, x, y0, y1), 0) << "no caret without the focus";
    int letters = 0;
    Ink(blurred, {20, 100, box.x - 3, 40}, &letters);
    EXPECT_GT(letters, 20) << "the text itself is drawn";

    ASSERT_TRUE(harness_->Click("Field"));
    ASSERT_TRUE(field->isFocused());
    EXPECT_EQ(field->caretPosition(), 3);
    auto focused = Draw();
    EXPECT_EQ(InkInColumn(focused, x, y0, y1), y1 - y0) << "a solid caret at x " << x;
    EXPECT_TRUE(Near(At(focused, x, (y0 + y1) / 2), {255, 255, 255, 255}, 40))
        << "in the text colour";
    EXPECT_EQ(InkInColumn(focused, x + 4, y0, y1), 0) << "two pixels wide, not more";

    // It blinks at 1 Hz: off for the second half of each second, back on after it.
    clock_->Advance(0.7);
    EXPECT_EQ(InkInColumn(Draw(), x, y0, y1), 0);
    clock_->Advance(0.4);
    EXPECT_EQ(InkInColumn(Draw(), x, y0, y1), y1 - y0);
    // Typing keeps it solid: a moved caret starts the blink afresh.
    clock_->Advance(0.5);
    field->MoveCaret(-1);
    EXPECT_GT(
        InkInColumn(Draw(), 20 + static_cast<int>(std::lround(layout->CaretBox(2).x)), y0, y1), 0);

    field->DeactivateInputField();
    EXPECT_EQ(InkInColumn(Draw(), x, y0, y1), 0) << "gone once the field is left";
}

TEST_F(RenderSceneTest, CompositionIsUnderlinedAndTheCaretFollowsIt) {
    Load(kFieldScene);
    auto* field = harness_->Find("Field")->GetComponent<host::InputField>();
    auto* label = harness_->Find("Field/Text")->GetComponent<host::Text>();
    ASSERT_TRUE(harness_->Click("Field"));
    field->SetComposition("xyz");
    auto layout = Engine()->Layout(field->DisplayText(), gfx::StyleOf(*label, 1), 240, 40);
    ASSERT_EQ(layout->lines.size(), 1u);
    const float start = layout->CaretX(3, 0), end = layout->CaretX(6, 0);
    ASSERT_GT(end - start, 10);
    auto image = Draw();
    // Under the composed letters, below their baseline: a line of the text colour.
    const int baseline = 100 + static_cast<int>(layout->lines[0].baseline);
    int underline = 0;
    Ink(image, {20 + start + 1, static_cast<float>(baseline - 6), end - start - 2, 5}, &underline);
    EXPECT_GT(underline, (end - start - 2) * 1.5);
    // Nothing under the committed "AB".
    int under = 0;
    Ink(image,
        {20 + layout->CaretX(0, 0), static_cast<float>(baseline - 6),
         layout->CaretX(2, 0) - layout->CaretX(0, 0), 5},
        &under);
    EXPECT_LT(under, 6);
    // The caret stands after the composition.
    const int x = 20 + static_cast<int>(std::lround(layout->CaretBox(6).x));
    EXPECT_GT(InkInColumn(image, x, baseline, baseline + 10), 8);
}

// A Sliced image: a 12 x 12 picture with 4-pixel borders, red corners, green edges and a blue
// centre, stretched over 120 x 60. The corners keep their 4 pixels, the edges stretch along
// their length only, the centre fills the rest; the nine parts meet without seams.
TEST_F(RenderSceneTest, SlicedImageKeepsItsCornersUnscaled) {
    Load(R"({"name": "Canvas", "rect": {"stretch": true}, "components": [{"type": "Canvas"}],
      "children": [{"name": "Panel",
        "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [40, 50], "size": [120, 60]},
        "components": [{"type": "Image", "border": [4, 4, 4, 4]}]}]})");
    auto* image = harness_->Find("Panel")->GetComponent<host::Image>();
    ASSERT_TRUE(image);
    // (A template cannot name the image type: its "type" key names the component.)
    image->imageType = host::Image::Type::Sliced;
    EXPECT_EQ(image->border.x, 4);
    EXPECT_EQ(image->border.height, 4);
    std::vector<std::uint8_t> rgba(12 * 12 * 4, 255);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool edgeX = x < 4 || x >= 8, edgeY = y < 4 || y >= 8;
            std::uint8_t* p = &rgba[(y * 12 + x) * 4];
            p[0] = edgeX && edgeY ? 255 : 0;
            p[1] = edgeX != edgeY ? 255 : 0;
            p[2] = !edgeX && !edgeY ? 255 : 0;
        }
    image->picture = std::make_shared<host::Picture>(12, 12, std::move(rgba), "slice-test");
    auto shot = Draw();
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    struct Probe {
        int x, y;
        Rgba want;
    };
    const Probe probes[] = {
        {41, 51, red},    {42, 52, red},      // bottom-left corner, 4 px square
        {158, 108, red},  {157, 107, red},    // top-right corner
        {41, 108, red},   {158, 51, red},     // the other two
        {100, 51, green}, {100, 108, green},  // bottom and top edges, stretched along x
        {41, 80, green},  {158, 80, green},   // left and right edges
        {100, 80, blue},  {60, 70, blue},     // centre (its texels near the border blend
                                              // with the edges' under linear filtering)
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(At(shot, p.x, p.y), p.want, 40))
            << "at " << p.x << "," << p.y << ": " << At(shot, p.x, p.y).r << " "
            << At(shot, p.x, p.y).g << " " << At(shot, p.x, p.y).b;
    // Stretched corners would reach past 4 px: 6 px in from the corner is edge or centre.
    EXPECT_FALSE(Near(At(shot, 46, 51), red, 60));
    EXPECT_FALSE(Near(At(shot, 41, 56), red, 60));
    // No seam between the parts: every pixel of the panel is covered.
    int covered = 0;
    Ink(shot, {40, 50, 120, 60}, &covered);
    EXPECT_EQ(covered, 120 * 60);
}

// A scroll view of tiles: the tiles out of view are left out of the draw list, what they
// draw into view (a shadow reaching over the viewport's edge) still shows, and a scroll draws
// the tiles it brings in.
TEST_F(RenderSceneTest, TilesOutOfViewAreNotDrawnButTheirShadowsReachingInAre) {
    Load(R"({"name": "Canvas", "rect": {"stretch": true}, "components": [{"type": "Canvas"}],
      "children": [{"name": "View",
        "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [50, 100], "size": [200, 100]},
        "components": [{"type": "Image", "color": "#000000"}, {"type": "Mask"}],
        "children": [{"name": "Content",
          "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [0, -400], "size": [200, 500]},
          "children": [
            {"name": "InView", "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [10, 440], "size": [60, 40]},
             "components": [{"type": "Image", "color": "#FF0000"}]},
            {"name": "Above", "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [100, 504], "size": [60, 36]},
             "components": [{"type": "Image", "color": "#00FF00", "shadowSize": 40,
                             "shadowColor": "#FFFFFF"}]},
            {"name": "Far", "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [10, 100], "size": [60, 40]},
             "components": [{"type": "Image", "color": "#0000FF"}]}]}]}]})");
    auto listed = [&](const char* name) {
        const host::ViewObject* o = harness_->Find(name);
        for (const host::DrawItem& item : scene_->drawList().items())
            if (item.object == o) return true;
        return false;
    };
    // Content spans screen y -300..200: InView at 140..180, Above at 204..240 (4 px over the
    // viewport's top edge at 200, its shadow falling below it), Far at -200..-160.
    auto shot = Draw();
    EXPECT_TRUE(listed("InView"));
    EXPECT_TRUE(listed("Above")) << "its shadow reaches into the viewport";
    EXPECT_FALSE(listed("Far"));
    EXPECT_TRUE(Near(At(shot, 80, 160), {255, 0, 0, 255}));
    EXPECT_FALSE(IsBackground(shot, 180, 198)) << "the shadow of the tile above shows";
    EXPECT_TRUE(IsBackground(shot, 180, 202)) << "and nothing outside the viewport";

    // Scrolled up by 300: Far comes in at 100..140, the others leave.
    harness_->Find("Content")->SetAnchoredPosition({0, -100});
    ASSERT_TRUE(scene_->NeedsRender(harness_->scene(),
                                    {kWidth, kHeight, kWidth, kHeight, 1, {0, 0, 0, 1}}));
    shot = Draw();
    EXPECT_TRUE(listed("Far"));
    EXPECT_FALSE(listed("InView"));
    EXPECT_TRUE(Near(At(shot, 80, 120), {0, 0, 255, 255}));
    EXPECT_TRUE(IsBackground(shot, 180, 198)) << "Above has gone further out of view";
}

// A picture that no longer exists (its tile destroyed, no cache holding it) gives its
// texture back at the next frame drawn; one still held elsewhere keeps it.
TEST_F(RenderSceneTest, TexturesOfPicturesThatNoLongerExistAreFreed) {
    Load(R"({"name": "Canvas", "rect": {"stretch": true}, "components": [{"type": "Canvas"}],
      "children": [
        {"name": "A", "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [10, 10], "size": [40, 40]},
         "components": [{"type": "RawImage"}]},
        {"name": "B", "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [60, 10], "size": [40, 40]},
         "components": [{"type": "RawImage"}]}]})");
    auto held = std::make_shared<host::Picture>(8, 8, std::vector<std::uint8_t>(256, 255), "held");
    harness_->Find("A")->GetComponent<host::RawImage>()->texture =
        std::make_shared<host::Picture>(8, 8, std::vector<std::uint8_t>(256, 128), "only-a");
    harness_->Find("B")->GetComponent<host::RawImage>()->texture = held;
    Draw();
    EXPECT_EQ(renderer_->textures().size(), 2u);
    harness_->scene().DestroyImmediate(harness_->Find("A"));
    harness_->scene().DestroyImmediate(harness_->Find("B"));
    Draw();
    EXPECT_EQ(renderer_->textures().size(), 1u) << "the held picture keeps its texture";
    EXPECT_TRUE(renderer_->textures().Find(held.get()));
    held.reset();
    Draw();
    EXPECT_EQ(renderer_->textures().size(), 0u);
    EXPECT_EQ(renderer_->textures().bytes(), 0u);
}

// The glyphs a NullRenderer lists for a frame are exactly those Renderer2D rasterises for it
// (labels at quarter-pixel offsets, scaled by their parent, an icon), and bitmaps rasterised
// ahead on another thread draw the same pixels as the atlas's own.
TEST_F(RenderSceneTest, GlyphsListedAheadAreTheOnesTheFrameDraws) {
    Load(R"({"name": "Canvas", "rect": {"stretch": true}, "components": [{"type": "Canvas"}],
      "children": [{"name": "Scaled", "scale": [0.75, 0.75, 1],
        "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [10.25, 40], "size": [400, 200]},
        "children": [
          {"name": "Label", "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [3.5, 120],
                                     "size": [380, 60]},
           "components": [{"type": "Text", "text": "Quarter pixels, 0.75 scale", "fontSize": 19,
                           "color": "#FFFFFF"}]},
          {"name": "Bold", "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [7.75, 60],
                                    "size": [380, 40]},
           "components": [{"type": "Text", "text": "Bold \u6750\u6599", "fontSize": 23,
                           "fontStyle": "Bold", "color": "#FFCC00"}]},
          {"name": "Icon", "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [20, 0],
                                    "size": [48, 48]},
           "components": [{"type": "Text", "text": "favorite", "font": "Icons", "fontSize": 40,
                           "color": "#FF0000"}]}]}]})");
    const gfx::Image own = Draw();

    std::vector<gfx::GlyphRasterKey> keys;
    {
        gfx::NullRenderer lister(Engine());
        lister.CollectGlyphs(&keys);
        gfx::SceneRenderer listing(lister);
        gfx::SceneFrame f;
        f.framebufferWidth = kWidth;
        f.framebufferHeight = kHeight;
        f.logicalWidth = kWidth;
        f.logicalHeight = kHeight;
        listing.Render(harness_->scene(), f);
    }
    size_t prepared = 0;
    std::thread rasteriser([&] { prepared = gfx::PrepareGlyphs(keys); });
    rasteriser.join();
    ASSERT_GT(prepared, 20u);

    // A second renderer, whose atlas is empty, draws the frame with them.
    scene_.reset();
    renderer_ = gfx::Renderer2D::Create(Engine());
    ASSERT_TRUE(renderer_);
    scene_ = std::make_unique<gfx::SceneRenderer>(*renderer_);
    const gfx::Image ahead = Draw();
    EXPECT_EQ(gfx::DropPreparedGlyphs(), 0u) << "every bitmap listed was drawn";
    EXPECT_EQ(renderer_->glyphs().rasterized(), prepared) << "every bitmap drawn was listed";
    EXPECT_EQ(ahead.rgba, own.rgba);
    int ink = 0;
    Ink(own, {0, 0, kWidth, kHeight}, &ink);
    EXPECT_GT(ink, 200) << "the labels and the icon are drawn";
}

}  // namespace
