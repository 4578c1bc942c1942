// The colour scheme of every screen: one place, so the screens stay coherent.
#pragma once

#include <cstdint>

namespace octopad::app {

struct Rgb {
    uint8_t r, g, b;
};

class Theme {
  public:
    static constexpr Rgb BACKGROUND{0x1b, 0x1f, 0x3b}; // deep navy
    static constexpr Rgb PANEL{0x2b, 0x31, 0x60};      // header bars, cards
    static constexpr Rgb PANEL_LIGHT{0x3d, 0x45, 0x82};
    static constexpr Rgb TEXT{0xf4, 0xf1, 0xde}; // warm white
    static constexpr Rgb TEXT_DIM{0x9a, 0xa0, 0xc8};
    static constexpr Rgb ACCENT{0xff, 0x8c, 0x42}; // A / B, primary actions
    static constexpr Rgb ACCENT_DARK{0xb3, 0x55, 0x1c};
    static constexpr Rgb SECOND{0x2e, 0xc4, 0xb6}; // turbo, toggles on
    static constexpr Rgb SECOND_DARK{0x1a, 0x7d, 0x74};
    static constexpr Rgb KEY{0x55, 0x5c, 0x9a}; // direction keys, start/select
    static constexpr Rgb KEY_DARK{0x33, 0x38, 0x66};
    static constexpr Rgb OUTLINE{0x0e, 0x10, 0x22};
    static constexpr Rgb DANGER{0xe6, 0x39, 0x46}; // error messages
};

} // namespace octopad::app
