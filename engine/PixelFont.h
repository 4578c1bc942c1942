// Octopad's own bitmap font: proportional glyphs 1 to 7 pixels wide on a 9-pixel-high box
// (cap height 7, two rows of descender), drawn in code and kept in one white atlas texture
// that labels tint. ASCII 32..126, plus arrow glyphs at \x01 (up), \x02 (down), \x03 (left)
// and \x04 (right); anything else shows as a small box.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Texture.h"

namespace octopad::engine {

class PixelFont {
  public:
    static constexpr int kGlyphHeight = 9; // rows of a glyph box
    static constexpr int kCapHeight = 7;   // rows of a capital letter
    static constexpr int kLineHeight = 10; // advance from one line to the next
    static constexpr int kSpacing = 1;     // columns between two glyphs

    struct Glyph {
        int atlasX = 0; // left column in the atlas
        int width = 0;  // columns
    };

    static const PixelFont& Default();

    const Glyph& Get(unsigned char aChar) const;
    // Width of one line in font pixels (no spacing after the last glyph).
    int MeasureLine(std::string_view aLine) const;
    // Splits at '\n' and, when aMaxWidth > 0, wraps at spaces (a single word too wide is cut).
    std::vector<std::string> Wrap(std::string_view aText, int aMaxWidth) const;
    const std::shared_ptr<Texture>& Atlas() const { return _atlas; }

  private:
    PixelFont();
    Glyph _glyphs[128];
    Glyph _box;
    std::shared_ptr<Texture> _atlas;
};

} // namespace octopad::engine
