/*
 * Draws the controls, slot cards and switch pixel by pixel into small ARGB byte images. Each
 * picture starts as a transparent Blank, and shapes are then painted over it through Set, which
 * overwrites and never blends, so the order of painting decides what stays visible. Buttons share
 * Raised, which takes the shape as an inside test and shades it; the two crossed cards share
 * CrossedCard. Nothing is kept between calls, so equal arguments give equal pictures.
 */
#include "app/ui/PixelArt.h"

#include <algorithm>
#include <cmath>

namespace octopad::app {

namespace {

using Picture = PixelArt::Picture;

// Goes from a at t = 0 to b at t = 1, cutting off the fraction: 51 towards 27 at 0.3 gives 43.8,
// stored as 43. Keep t within 0 to 1, or a channel can leave the byte range.
Rgb Mix(Rgb a, Rgb b, float t) {
    return {uint8_t(a.r + (b.r - a.r) * t), uint8_t(a.g + (b.g - a.g) * t), uint8_t(a.b + (b.b - a.b) * t)};
}

constexpr Rgb WHITE{0xff, 0xff, 0xff};

// Inside test of a rounded rectangle [x0, x1) x [y0, y1) with corner radius r (pixel centres).
bool InRounded(float x, float y, float x0, float y0, float x1, float y1, float r) {
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    // The nearest point of the rectangle shrunk by r; only near a corner do both axes differ from
    // it, which rounds the corner. r may be at most half of either side, since clamp needs its
    // lower bound not above its upper one.
    const float cx = std::clamp(x, x0 + r, x1 - r);
    const float cy = std::clamp(y, y0 + r, y1 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// A raised shape: outline, face, a highlight band at the top, a dark lip at the bottom; the
// pressed state drops the face onto the lip (1 pixel lower, darker, no highlight).
template <typename Inside> void Raised(Picture& p, Inside inside, Rgb face, Rgb dark, bool pressed, int lip) {
    // The third argument of inside is an inset: 0 tests the full shape, 1 the shape one pixel
    // smaller, and the ring between them becomes the outline. Pressed, the face moves down by the
    // whole lip.
    const int shift = pressed ? lip : 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const float fx = x + 0.5f, fy = y + 0.5f;
            const bool body = inside(fx, fy - lip, 0) || inside(fx, fy, 0); // face + lip
            if (!body) continue;
            const bool faceHere = inside(fx, fy - shift, 1);
            const bool faceEdge = inside(fx, fy - shift, 0);
            if (faceHere) {
                Rgb c = pressed ? Mix(face, dark, 0.35f) : face;
                // A pixel is highlighted when the one two rows above it is outside the inner face.
                // On the pill the inner face starts at y = 1, so rows 1 and 2 are lightened in the
                // middle columns.
                if (!pressed && !inside(fx, fy - 2, 1)) c = Mix(face, WHITE, 0.45f); // top highlight
                p.Set(x, y, c);
            } else if (faceEdge) {
                p.Set(x, y, Theme::OUTLINE);
            } else {
                // Released, this is the lip below the face, with its own outline. Pressed, the
                // face already covers the lip, so what gets here is the strip the face left at the
                // top, and it becomes outline.
                p.Set(x, y, inside(fx, fy - lip, 1) ? dark : Theme::OUTLINE);
            }
        }
    }
}

} // namespace

void Picture::Fill(Rgb aColor, uint8_t aAlpha) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Set(x, y, aColor, aAlpha);
}

// Pixels outside the picture are dropped, so drawing loops may run over the edge.
void Picture::Set(int32_t aX, int32_t aY, Rgb aColor, uint8_t aAlpha) {
    if (aX < 0 || aY < 0 || aX >= width || aY >= height) return;
    // Widening to size_t comes before the multiplication, so the offset is not computed in 32-bit
    // integers on a 64-bit build.
    uint8_t* px = &argb[(size_t(aY) * width + aX) * 4];
    px[0] = aAlpha;
    px[1] = aColor.r;
    px[2] = aColor.g;
    px[3] = aColor.b;
}

uint32_t Picture::At(int32_t aX, int32_t aY) const {
    if (aX < 0 || aY < 0 || aX >= width || aY >= height) return 0;
    const uint8_t* px = &argb[(size_t(aY) * width + aX) * 4];
    return uint32_t(px[0]) << 24 | uint32_t(px[1]) << 16 | uint32_t(px[2]) << 8 | px[3];
}

Picture PixelArt::Blank(int32_t aWidth, int32_t aHeight) {
    Picture p;
    // At least 1 x 1, so the byte buffer is never empty; the zero bytes make unpainted pixels
    // fully transparent.
    p.width = std::max(aWidth, 1);
    p.height = std::max(aHeight, 1);
    p.argb.assign(size_t(p.width) * p.height * 4, 0);
    return p;
}

Picture PixelArt::RoundButton(Rgb aFace, Rgb aDark, bool aPressed) {
    Picture p = Blank(24, 24);
    const float c = 12.0f, r = 10.5f;
    Raised(
        p,
        [&](float x, float y, int inset) {
            // The centre sits one pixel above the middle to leave room for the lip: the face ends
            // at 11 + 10.5 = 21.5 and the lip at 23.5, inside the 24 rows.
            const float rr = r - inset;
            return (x - c) * (x - c) + (y - (c - 1)) * (y - (c - 1)) <= rr * rr;
        },
        aFace, aDark, aPressed, 2);
    return p;
}

Picture PixelArt::PillButton(Rgb aFace, Rgb aDark, bool aPressed) {
    Picture p = Blank(40, 16);
    Raised(
        p,
        [&](float x, float y, int inset) {
            // The shape is 14 high and the lip adds 2, which fills the 16 rows. The radius shrinks
            // with the inset, so the outline keeps its width round the corners.
            return InRounded(x, y, 0.0f + inset, 0.0f + inset, 40.0f - inset, 14.0f - inset, 6.0f - inset);
        },
        aFace, aDark, aPressed, 2);
    return p;
}

Picture PixelArt::ArrowButton(Arrow aArrow, bool aPressed) {
    Picture p = Blank(20, 20);
    Raised(
        p,
        [&](float x, float y, int inset) {
            return InRounded(x, y, 0.0f + inset, 0.0f + inset, 20.0f - inset, 18.0f - inset, 4.0f - inset);
        },
        Theme::KEY, Theme::KEY_DARK, aPressed, 2);
    // A solid triangle pointing the arrow's way, in the text colour.
    const int shift = aPressed ? 2 : 0;
    // Step i draws a line of 2i + 1 pixels, starting from the tip. For Up the tip is (10, 6) and
    // the base, at i = 4, covers x 6 to 14 at y 10. The shift must equal the lip given to Raised,
    // so that the arrow moves with the face.
    for (int i = 0; i < 5; ++i) {
        for (int j = -i; j <= i; ++j) {
            int x = 0, y = 0;
            switch (aArrow) {
            case Arrow::Up: x = 10 + j, y = 6 + i; break;
            case Arrow::Down: x = 10 + j, y = 11 - i; break;
            case Arrow::Left: x = 7 + i, y = 9 + j; break;
            case Arrow::Right: x = 12 - i, y = 9 + j; break;
            }
            p.Set(x, y + shift, aPressed ? Theme::TEXT_DIM : Theme::TEXT);
        }
    }
    return p;
}

Picture PixelArt::DragPadBase() {
    Picture p = Blank(48, 48);
    const float c = 24.0f;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            const float d = std::sqrt(dx * dx + dy * dy);
            // From the rim inwards: transparent corners, one pixel of outline, two pixels of key
            // colour, then the darker disc.
            if (d > 23.5f) continue;
            if (d > 22.5f)
                p.Set(x, y, Theme::OUTLINE);
            else if (d > 20.5f)
                p.Set(x, y, Theme::KEY);
            else
                p.Set(x, y, Mix(Theme::KEY_DARK, Theme::BACKGROUND, 0.3f));
        }
    }
    // Direction marks: small triangles near the rim at the four straight directions.
    for (int i = 0; i < 3; ++i) {
        for (int j = -i; j <= i; ++j) {
            p.Set(24 + j, 4 + i, Theme::TEXT_DIM);  // up
            p.Set(24 + j, 43 - i, Theme::TEXT_DIM); // down
            p.Set(4 + i, 24 + j, Theme::TEXT_DIM);  // left
            p.Set(43 - i, 24 + j, Theme::TEXT_DIM); // right
        }
    }
    return p;
}

Picture PixelArt::DragKnob(bool aPressed) {
    return RoundButton(aPressed ? Theme::SECOND : Theme::KEY, aPressed ? Theme::SECOND_DARK : Theme::KEY_DARK,
                       aPressed);
}

Picture PixelArt::FreeSlot() {
    Picture p = Blank(64, 60);
    p.Fill(Theme::PANEL);
    for (int i = 0; i < 64; ++i) {
        // Dashes of three pixels and gaps of three: 0 to 2 are drawn, 3 to 5 are left out, 6 to 8
        // are drawn.
        if ((i / 3) % 2 == 0) {
            p.Set(i, 2, Theme::TEXT_DIM);
            p.Set(i, 57, Theme::TEXT_DIM);
        }
    }
    for (int i = 0; i < 60; ++i) {
        if ((i / 3) % 2 == 0) {
            p.Set(2, i, Theme::TEXT_DIM);
            p.Set(61, i, Theme::TEXT_DIM);
        }
    }
    for (int i = -7; i <= 7; ++i) {
        // Two pixels thick, because an even-sized card has no single middle line: rows 29 and 30,
        // columns 31 and 32.
        for (int t = -1; t <= 0; ++t) {
            p.Set(32 + i, 30 + t, Theme::TEXT);
            p.Set(32 + t, 30 + i, Theme::TEXT);
        }
    }
    return p;
}

namespace {
// A 64 x 60 card: a frame (dashed or solid) and a cross through its middle, in one colour.
Picture CrossedCard(Rgb aColor, bool aDashed) {
    Picture p = PixelArt::Blank(64, 60);
    p.Fill(Theme::PANEL);
    for (int i = 0; i < 64; ++i) {
        if (!aDashed || (i / 3) % 2 == 0) {
            p.Set(i, 2, aColor);
            p.Set(i, 57, aColor);
        }
    }
    for (int i = 0; i < 60; ++i) {
        if (!aDashed || (i / 3) % 2 == 0) {
            p.Set(2, i, aColor);
            p.Set(61, i, aColor);
        }
    }
    for (int i = -8; i <= 8; ++i) {
        // The second pixel beside each step thickens the diagonals, which would otherwise touch
        // only at their corners.
        for (int t = 0; t <= 1; ++t) {
            p.Set(32 + i + t, 30 + i, aColor);
            p.Set(32 - i + t, 30 + i, aColor);
        }
    }
    return p;
}
} // namespace

Picture PixelArt::NoPicture() {
    return CrossedCard(Theme::TEXT_DIM, false);
}

Picture PixelArt::DamagedSlot() {
    return CrossedCard(Theme::DANGER, true);
}

Picture PixelArt::Switch(bool aOn) {
    Picture p = Blank(32, 16);
    const Rgb track = aOn ? Theme::SECOND : Theme::KEY_DARK;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            const float fx = x + 0.5f, fy = y + 0.5f;
            // The smaller shape is tested first, so the larger one colours just the one-pixel rim
            // left around the track.
            if (InRounded(fx, fy, 1, 2, 31, 14, 6))
                p.Set(x, y, track);
            else if (InRounded(fx, fy, 0, 1, 32, 15, 7))
                p.Set(x, y, Theme::OUTLINE);
        }
    }
    // The two knob centres mirror each other about the middle of the 32-pixel width.
    const float kx = aOn ? 24.0f : 8.0f;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            const float dx = x + 0.5f - kx, dy = y + 0.5f - 8.0f;
            const float d2 = dx * dx + dy * dy;
            // Squared radii save a square root: 6.5 for the outline disc, then 5.5 for the face
            // painted over it. The limit of -3 turns the knob's top two rows, 3 and 4, white.
            if (d2 <= 42.25f) p.Set(x, y, Theme::OUTLINE);
            if (d2 <= 30.25f) p.Set(x, y, dy < -3 ? WHITE : Theme::TEXT);
        }
    }
    return p;
}

Picture PixelArt::Solid(Rgb aColor) {
    Picture p = Blank(4, 4);
    p.Fill(aColor);
    return p;
}

} // namespace octopad::app
