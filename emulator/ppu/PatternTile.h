// One 8x8 pattern tile decoded into colour indices 0-3, so drawing never touches the two bit
// planes again. Image tiles are owned by ROM (vromTile), pattern-RAM tiles by the PPU; the PPU's
// ptTile refers to either. Identity numbers (Id) let a snapshot re-link shared tiles; the machine
// hands them out (NES::nextTileId), so machines in one process number their tiles apart.
#pragma once

#include "emulator/snapshot/Serializable.h"

#include <array>
#include <cstdint>

namespace octopad {

class PatternTile : public Serializable {
  public:
    PatternTile() = default;
    explicit PatternTile(int32_t aId) : Id(aId) {}

    int32_t Id = 0;
    bool isOriginal = true;        // false once a pattern write decoded a non-zero pixel into it
    std::array<int32_t, 64> pix{}; // colour index of pixel (column c, row r) at r * 8 + c
    std::array<bool, 8> opaque{};  // per row; cleared when a row decodes with a 0 pixel, never set
    // Per row, bit c set where pixel c is not colour 0: drawing skips empty rows and copies full
    // ones without a test per pixel. Derived from pix (kept up to date, not in the record).
    std::array<uint8_t, 8> rowBits{};
    // Loop positions of the last render / setScanline call (kept in the record, never read back).
    int32_t fbIndex = 0, tIndex = 0, x = 0, y = 0;
    int32_t w = 0, h = 0;       // source window of the last render
    int32_t incX = 0, incY = 0; // always 0
    int32_t palIndex = 0;       // last colour index read by render
    uint16_t tpri = 0;          // last priority word handled by render
    int32_t c = 0;              // always 0
    bool initialized = false;   // a row has been decoded

    // Decodes row sline (0-7) from its low (b1) and high (b2) plane bytes; bit 7 is the leftmost
    // pixel. isUpdated: the write comes from the game through the PPU (clears isOriginal).
    void setScanline(int32_t sline, int32_t b1, int32_t b2, bool isUpdated);
    void updateRowBits(); // recomputes rowBits from pix
    bool isTransparent(int32_t px, int32_t py) const { return pix[((py & 7) << 3) | (px & 7)] == 0; }

    // Draws source columns srcx1..srcx2-1 and rows srcy1..srcy2-1 of the tile with its top-left
    // corner at screen (dx, dy), clipped to the 256 x 240 picture. palette holds finished pixel
    // values; a pixel of colour index c > 0 becomes palette[c + palAdd] where the priority word
    // of its position has a sprite index of pri or more, and that word then records pri.
    void render(uint32_t* buffer, int32_t srcx1, int32_t srcy1, int32_t srcx2, int32_t srcy2, int32_t dx,
                int32_t dy, int32_t palAdd, const uint32_t* palette, bool flipHorizontal, bool flipVertical,
                int32_t pri, uint16_t* priTable);

    // Record: Id, isOriginal, and only for a changed tile the pixels and scratch fields.
    std::optional<std::vector<uint8_t>> ToBytes() override;
    bool FromBytes(std::span<const uint8_t> aData) override;
};

} // namespace octopad
