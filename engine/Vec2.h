// A 2D vector of floats: positions, sizes, scales and pivots of scene objects.
// Engine coordinates grow right (x) and down (y), with the origin at the top-left.
#pragma once

#include <cmath>

namespace octopad::engine {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float aX, float aY) : x(aX), y(aY) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    // Component-wise product (scaling by a per-axis scale).
    constexpr Vec2 Scale(Vec2 o) const { return {x * o.x, y * o.y}; }
    constexpr bool operator==(const Vec2&) const = default;
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }

    float Length() const { return std::sqrt(x * x + y * y); }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
};

// An axis-aligned rectangle: top-left corner and size (both in the same units).
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    constexpr Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr bool operator==(const Rect&) const = default;
    // The overlap of two rectangles (empty, w or h 0, when they do not meet).
    Rect Intersect(const Rect& o) const {
        const float l = std::fmax(x, o.x), t = std::fmax(y, o.y);
        const float r = std::fmin(x + w, o.x + o.w), b = std::fmin(y + h, o.y + o.h);
        return {l, t, std::fmax(0.0f, r - l), std::fmax(0.0f, b - t)};
    }
};

} // namespace octopad::engine
