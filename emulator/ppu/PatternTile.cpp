// Decoded 8x8 pattern tiles.
#include "emulator/ppu/PatternTile.h"

#include "emulator/snapshot/RecordCodec.h"

#include <algorithm>

namespace octopad {

// Turns pairs of bit-plane bytes into colour indices, draws them clipped into the picture under a
// priority table, and saves or restores the tile. Decoding a row fills pix and its rowBits mask
// together, while drawing reads pix alone. The record leaves rowBits out, so a restore has to
// rebuild it from pix. Decoding and drawing also leave values in scratch members such as x and y,
// which a changed tile's record includes.
void PatternTile::setScanline(int32_t sline, int32_t b1, int32_t b2, bool isUpdated) {
    sline &= 7;
    initialized = true;
    tIndex = sline << 3;
    uint8_t bits = 0;
    for (x = 0; x < 8; ++x) {
        // Plane bit 7 - x gives column x: b1 = 0x41 with b2 = 0x01 decodes to 1 at x = 1, 3 at x =
        // 7 and 0 elsewhere.
        int32_t p = ((b1 >> (7 - x)) & 1) | (((b2 >> (7 - x)) & 1) << 1);
        pix[tIndex + x] = p;
        if (p != 0) bits |= static_cast<uint8_t>(1 << x);
        if (p == 0) {
            opaque[sline] = false;
        } else if (isUpdated) {
            isOriginal = false;
        }
    }
    rowBits[sline] = bits;
}

void PatternTile::updateRowBits() {
    for (int32_t r = 0; r < 8; ++r) {
        uint8_t bits = 0;
        for (int32_t col = 0; col < 8; ++col)
            if (pix[(r << 3) + col] != 0) bits |= static_cast<uint8_t>(1 << col);
        rowBits[r] = bits;
    }
}

void PatternTile::render(uint32_t* buffer, int32_t srcx1, int32_t srcy1, int32_t srcx2, int32_t srcy2,
                         int32_t dx, int32_t dy, int32_t palAdd, const uint32_t* palette, bool flipHorizontal,
                         bool flipVertical, int32_t pri, uint16_t* priTable) {
    if (dx < -7 || dx > 255 || dy < -7 || dy > 239) return;
    w = srcx2 - srcx1;
    h = srcy2 - srcy1;
    // Clip the source window to the picture.
    if (dx < 0) srcx1 -= dx;
    // With dx = 252 and srcx2 = 8 the end becomes 4, so columns 0-3 land on 252-255.
    if (dx + srcx2 >= 256) srcx2 = 256 - dx;
    if (dy < 0) srcy1 -= dy;
    if (dy + srcy2 >= 240) srcy2 = 240 - dy;
    const int32_t x1 = std::max(srcx1, 0), x2 = std::min(srcx2, 8);
    const int32_t y1 = std::max(srcy1, 0), y2 = std::min(srcy2, 8);
    const uint16_t p = static_cast<uint16_t>(pri);
    for (int32_t yy = y1; yy < y2; ++yy) {
        // Flipping mirrors only the source lookup; the clipped range stays in screen order.
        const int32_t* row = &pix[(flipVertical ? 7 - yy : yy) << 3];
        // May be negative when dx < 0, but xx then starts at -dx or later: dx = -3, dy = 0 first
        // touches index 0.
        const int32_t f = (dy + yy) * 256 + dx;
        for (int32_t xx = x1; xx < x2; ++xx) {
            const int32_t colour = row[flipHorizontal ? 7 - xx : xx];
            if (colour == 0) continue;
            const uint16_t t = priTable[f + xx];
            // Lower or equal pri wins, and bits 8-11 of the word survive: pri 3 over 0x105 draws
            // and leaves 0x103.
            if (p <= (t & 0xFF)) {
                buffer[f + xx] = palette[colour + palAdd];
                priTable[f + xx] = static_cast<uint16_t>((t & 0xF00) | p);
            }
        }
    }
    x = y = 8;
}

std::optional<std::vector<uint8_t>> PatternTile::ToBytes() {
    return RecordCodec::WriteRecord([&](RecordWriter& w_) {
        RecordCodec::Write(w_, Id);
        RecordCodec::Write(w_, isOriginal);
        // FromBytes stops at the same flag, so both must change together.
        if (isOriginal) return;
        RecordCodec::Write(w_, std::span<const int32_t>(pix));
        RecordCodec::Write(w_, std::span<const bool>(opaque));
        for (int32_t v : {fbIndex, tIndex, x, y, w, h, incX, incY, palIndex})
            RecordCodec::Write(w_, v);
        RecordCodec::Write(w_, tpri);
        RecordCodec::Write(w_, c);
        RecordCodec::Write(w_, initialized);
    });
}

bool PatternTile::FromBytes(std::span<const uint8_t> aData) {
    // Decode into a copy and take it only when the whole record was read.
    PatternTile t = *this;
    bool ok = RecordCodec::ReadRecord(aData, [&](RecordReader& r) {
        RecordCodec::Read(r, t.Id);
        RecordCodec::Read(r, t.isOriginal);
        // The pixels stay as this tile already had them, since t began as its copy.
        if (t.isOriginal) return;
        RecordCodec::Read(r, std::span<int32_t>(t.pix));
        RecordCodec::Read(r, std::span<bool>(t.opaque));
        for (int32_t* v : {&t.fbIndex, &t.tIndex, &t.x, &t.y, &t.w, &t.h, &t.incX, &t.incY, &t.palIndex})
            RecordCodec::Read(r, *v);
        RecordCodec::Read(r, t.tpri);
        RecordCodec::Read(r, t.c);
        RecordCodec::Read(r, t.initialized);
        // Colour indices are 2 bits; a record with any other value is damaged and refused.
        for (int32_t p : t.pix)
            if (p < 0 || p > 3) throw RecordError("EMU: tile pixel out of range");
    });
    if (ok) {
        *this = t;
        updateRowBits();
    }
    return ok;
}

} // namespace octopad
