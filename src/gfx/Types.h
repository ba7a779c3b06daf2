#pragma once
// Value types of the renderer. Frame coordinates are pixels of the frame's logical size with
// x to the right, y up and (0, 0) at the bottom-left corner, the same convention as the scene
// host. Mat4 is column-major (m[column][row]) with the same memory layout as host::Mat4, so a
// tree walker can copy one into the other.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gfx {

struct Vec2 {
    float x = 0, y = 0;
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 1;
};

// Straight (not pre-multiplied) RGBA, components 0..1. The renderer pre-multiplies.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color FromRgb(std::uint32_t rgb, float alpha = 1) {
        return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f,
                alpha};
    }
};

// Rectangle by its lower-left corner and size.
struct RectF {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const RectF&) const = default;
    constexpr float Right() const { return x + width; }
    constexpr float Top() const { return y + height; }
    constexpr bool Empty() const { return width <= 0 || height <= 0; }
    RectF Intersect(const RectF& o) const {
        float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        float x1 = std::min(Right(), o.Right()), y1 = std::min(Top(), o.Top());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
};

struct Mat4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Mat4 Identity() { return {}; }
    static Mat4 Translate(float x, float y, float z = 0) {
        Mat4 r;
        r.m[3][0] = x;
        r.m[3][1] = y;
        r.m[3][2] = z;
        return r;
    }
    static Mat4 Scale(float x, float y, float z = 1) {
        Mat4 r;
        r.m[0][0] = x;
        r.m[1][1] = y;
        r.m[2][2] = z;
        return r;
    }
    // Rotation about the z axis (counter-clockwise on screen for positive degrees).
    static Mat4 RotateZ(float degrees) {
        float a = degrees * 3.14159265358979f / 180.0f, c = std::cos(a), s = std::sin(a);
        Mat4 r;
        r.m[0][0] = c;
        r.m[0][1] = s;
        r.m[1][0] = -s;
        r.m[1][1] = c;
        return r;
    }
    // Orthographic projection of [l, r] x [b, t] to clip space; z passes through in [-1, 1].
    static Mat4 Ortho(float l, float r, float b, float t) {
        Mat4 o;
        o.m[0][0] = 2 / (r - l);
        o.m[1][1] = 2 / (t - b);
        o.m[2][2] = -1;
        o.m[3][0] = -(r + l) / (r - l);
        o.m[3][1] = -(t + b) / (t - b);
        return o;
    }
    // Rotates, scales and translates about a pivot point, the usual UI element transform.
    static Mat4 AroundPivot(float px, float py, float degrees, float sx, float sy) {
        return Translate(px, py) * RotateZ(degrees) * Scale(sx, sy) * Translate(-px, -py);
    }

    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += m[k][row] * o.m[c][k];
                r.m[c][row] = s;
            }
        return r;
    }
    Vec4 Apply(float x, float y, float z = 0, float w = 1) const {
        return {m[0][0] * x + m[1][0] * y + m[2][0] * z + m[3][0] * w,
                m[0][1] * x + m[1][1] * y + m[2][1] * z + m[3][1] * w,
                m[0][2] * x + m[1][2] * y + m[2][2] * z + m[3][2] * w,
                m[0][3] * x + m[1][3] * y + m[2][3] * z + m[3][3] * w};
    }
    bool IsIdentity() const { return *this == Mat4{}; }
    bool operator==(const Mat4& o) const {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (m[c][r] != o.m[c][r]) return false;
        return true;
    }
};

}  // namespace gfx
