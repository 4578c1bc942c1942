// The game library's display titles against the pixel font: every character a title keeps has a
// glyph of its own (not the font's box for a missing one), so a title never shows boxes.
#include "app/library/GameLibrary.h"
#include "engine/PixelFont.h"

#include <gtest/gtest.h>

using octopad::app::GameLibrary;
using octopad::engine::PixelFont;

TEST(LibraryTitleFontTest, EveryCharacterADisplayTitleKeepsHasAGlyph) {
    const PixelFont& font = PixelFont::Default();
    const PixelFont::Glyph& box = font.Get(0xFF);
    std::string every;
    for (int c = 1; c < 256; ++c)
        every += static_cast<char>(c);
    const std::string shown = GameLibrary::displayTitle(every + "\xC3\xA9\xE2\x98\x85");
    for (unsigned char c : shown) {
        const PixelFont::Glyph& g = font.Get(c);
        EXPECT_TRUE(g.width > 0 && g.atlasX != box.atlasX) << "character " << int(c);
    }
    // Printable ASCII comes through as it is.
    EXPECT_NE(shown.find(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                         "abcdefghijklmnopqrstuvwxyz{|}~"),
              std::string::npos);
}
