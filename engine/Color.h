// An RGBA colour with float channels 0..1, the tint of pictures and the colour of text.
#pragma once

#include <cstdint>

namespace octopad::engine {

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float aR, float aG, float aB, float aA = 1.0f) : r(aR), g(aG), b(aB), a(aA) {}

    // From 0xRRGGBB (opaque) or, with FromARGB, 0xAARRGGBB.
    static constexpr Color FromRGB(uint32_t rgb) {
        return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f};
    }
    static constexpr Color FromARGB(uint32_t argb) {
        Color c = FromRGB(argb);
        c.a = ((argb >> 24) & 0xFF) / 255.0f;
        return c;
    }
    // Packed 0xAARRGGBB, each channel rounded and clamped to 0..255.
    constexpr uint32_t ToARGB() const { return (Byte(a) << 24) | (Byte(r) << 16) | (Byte(g) << 8) | Byte(b); }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }

  private:
    static constexpr uint32_t Byte(float v) {
        const float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        return static_cast<uint32_t>(c * 255.0f + 0.5f);
    }
};

} // namespace octopad::engine
