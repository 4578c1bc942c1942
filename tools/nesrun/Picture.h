// A finished picture of the core (256 x 240 pixels, each (colour << 8) | 0xFF with red in bits
// 8-15, green 16-23, blue 24-31) as nesrun hands it out: 8-bit R, G, B triplets, its hash, and
// PNG files (libpng's simplified API).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace octopad {

class Picture {
  public:
    static constexpr int WIDTH = 256;
    static constexpr int HEIGHT = 240;

    // Rows top to bottom, R, G, B per pixel, no padding.
    static std::vector<uint8_t> toRgb(const std::vector<uint32_t>& aFrame);
    // 64-bit FNV-1a (Fnv1a) over toRgb(aFrame).
    static uint64_t hash(const std::vector<uint32_t>& aFrame);
    // Writes an 8-bit RGB PNG; raises std::runtime_error naming the file and the reason.
    static void writePng(const std::string& aPath, const std::vector<uint32_t>& aFrame);
};

} // namespace octopad
