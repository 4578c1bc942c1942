// Drawing text with the pixel font.
#include "engine/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/Painter.h"
#include "engine/PixelFont.h"

namespace octopad::engine {

// Measures in font pixels and scales to local units at the end. The last line counts only its
// glyph box, not the gap below it: two lines are 2 * 10 - 1 = 19 font pixels high, or 38 units at
// pixelSize 2.
Vec2 Label::PreferredSize() const {
    const PixelFont& font = PixelFont::Default();
    // A width of 0 tells Wrap to split at newlines only; testing pixelSize first also avoids a
    // division by zero.
    const int maxW = wrap && pixelSize > 0 ? static_cast<int>(GetObject().size.x / pixelSize) : 0;
    const auto lines = font.Wrap(text, maxW);
    int w = 0;
    for (const auto& l : lines)
        w = std::max(w, font.MeasureLine(l));
    const int h = static_cast<int>(lines.size()) * PixelFont::kLineHeight -
                  (PixelFont::kLineHeight - PixelFont::kGlyphHeight);
    return {w * pixelSize, h * pixelSize};
}

void Label::Draw(Painter& aPainter) {
    if (text.empty() || color.a <= 0.0f || pixelSize <= 0.0f) return;
    const PixelFont& font = PixelFont::Default();
    Object& o = GetObject();
    const Rect box = o.ScreenRect();
    const Transform2D t = o.WorldTransform();
    // Whole screen pixels per font pixel.
    const float px = std::max(1.0f, std::round(pixelSize * std::fabs(t.scale.y)));
    // The box is in screen pixels, so dividing by px gives whole font columns: 100 pixels at px 3
    // leave room for 33.
    const int maxW = wrap ? static_cast<int>(box.w / px) : 0;
    const auto lines = font.Wrap(text, maxW);
    // Vertical extent: capitals and descenders of the last line; centring uses the cap height
    // of a single line so one-line labels look centred on their button.
    const float lineH = PixelFont::kLineHeight * px;
    const float textH = (static_cast<float>(lines.size()) - 1) * lineH + PixelFont::kCapHeight * px;
    float y = box.y;
    // With a box 40 high, px 2 and one line, textH is 14 and the text starts 13 below the top.
    if (vAlign == VAlign::Middle) y = box.y + (box.h - textH) * 0.5f;
    // textH ends at the baseline of the last line, so two more font pixels are kept free for its
    // descenders.
    if (vAlign == VAlign::Bottom) y = box.y + box.h - textH - 2 * px;
    y = std::round(y);
    Texture& atlas = *font.Atlas();
    for (const auto& line : lines) {
        const float w = font.MeasureLine(line) * px;
        float x = box.x;
        if (hAlign == HAlign::Center) x = box.x + (box.w - w) * 0.5f;
        if (hAlign == HAlign::Right) x = box.x + box.w - w;
        x = std::round(x);
        for (unsigned char c : line) {
            // Skips UTF-8 continuation bytes, so a multi-byte character draws one glyph for its
            // lead byte instead of one per byte. The loop variable must be unsigned for these
            // comparisons to work.
            if (c >= 0x80 && c < 0xC0) continue;
            const PixelFont::Glyph& g = font.Get(c);
            const Rect src{static_cast<float>(g.atlasX), 0, static_cast<float>(g.width),
                           static_cast<float>(PixelFont::kGlyphHeight)};
            const Rect dst{x, y, g.width * px, PixelFont::kGlyphHeight * px};
            if (shadow.a > 0.0f)
                aPainter.DrawTexture(atlas, src, {dst.x + px, dst.y + px, dst.w, dst.h}, shadow);
            aPainter.DrawTexture(atlas, src, dst, color);
            x += (g.width + PixelFont::kSpacing) * px;
        }
        y += lineH;
    }
}

} // namespace octopad::engine
