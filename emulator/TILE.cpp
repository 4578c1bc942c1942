// Decoded 8x8 pattern tiles.
#include "emulator/TILE.h"

#include "emulator/StreamUtils.h"

namespace octopad {

// Turns two bit-plane bytes per row into eight 2-bit colour indices and keeps them as a record.
// setScanline can clear isOriginal, which decides whether ToBytes stores the pixels or stops after
// the flag. FromBytes must read fields in the order ToBytes writes them.
int32_t TILE::ID_COUNTER = 0;

TILE::TILE() : Id(ID_COUNTER++) {}

void TILE::setScanline(int32_t sline, int32_t b1, int32_t b2, bool isUpdated) {
    // Wraps the row into 0 to 7: row 9 becomes row 1, with tIndex 8.
    sline &= 7;
    initialized = true;
    tIndex = sline << 3;
    for (x = 0; x < 8; ++x) {
        // b1 gives the low bit, b2 the high one, leftmost pixel from bit 7: 0x80 in both makes
        // pixel 0 equal 3.
        int32_t p = ((b1 >> (7 - x)) & 1) | (((b2 >> (7 - x)) & 1) << 1);
        pix[tIndex + x] = p;
        if (p == 0) {
            opaque[sline] = false;
        } else if (isUpdated) {
            isOriginal = false;
        }
    }
}

std::optional<std::vector<uint8_t>> TILE::ToBytes() {
    return StreamUtils::WriteRecord([&](StreamWriter& w_) {
        StreamUtils::Write(w_, Id);
        StreamUtils::Write(w_, isOriginal);
        if (isOriginal) return;
        StreamUtils::Write(w_, std::span<const int32_t>(pix));
        StreamUtils::Write(w_, std::span<const bool>(opaque));
        for (int32_t v : {fbIndex, tIndex, x, y, w, h, incX, incY, palIndex}) StreamUtils::Write(w_, v);
        StreamUtils::Write(w_, tpri);
        StreamUtils::Write(w_, c);
        StreamUtils::Write(w_, initialized);
    });
}

bool TILE::FromBytes(std::span<const uint8_t> aData) {
    // Decode into a copy and take it only when the whole record was read.
    TILE t = *this;
    bool ok = StreamUtils::ReadRecord(aData, [&](StreamReader& r) {
        StreamUtils::Read(r, t.Id);
        StreamUtils::Read(r, t.isOriginal);
        // The short record ends here, so pixels and the remaining fields keep the values copied
        // from this tile.
        if (t.isOriginal) return;
        StreamUtils::Read(r, std::span<int32_t>(t.pix));
        StreamUtils::Read(r, std::span<bool>(t.opaque));
        for (int32_t* v : {&t.fbIndex, &t.tIndex, &t.x, &t.y, &t.w, &t.h, &t.incX, &t.incY, &t.palIndex})
            StreamUtils::Read(r, *v);
        StreamUtils::Read(r, t.tpri);
        StreamUtils::Read(r, t.c);
        StreamUtils::Read(r, t.initialized);
        // Colour indices are 2 bits; a record with any other value is damaged and refused.
        for (int32_t p : t.pix)
            if (p < 0 || p > 3) throw StreamError("EMU: tile pixel out of range");
    });
    if (ok) *this = t;
    return ok;
}

} // namespace octopad
