// The console's colour table: turns 6-bit colour numbers into 24-bit colours (red in bits 0-7,
// green 8-15, blue 16-23) and applies the colour emphasis bits of $2001. Standard library only.
#pragma once

#include "emulator/snapshot/Serializable.h"

#include <array>
#include <cstdint>
#include <vector>

namespace octopad {

class Palette : public Serializable {
  public:
    Palette();

    std::array<int32_t, 64> curTable{};          // colours under the emphasis in force
    std::vector<std::vector<int32_t>> emphTable; // 8 rows of 64: the colours under each emphasis
    int32_t currentEmph = 0;                     // emphasis value (0-7) whose colours are in curTable

    void loadNTSCPalette();         // the built-in colour set, emphasis 0
    void makeTables();              // the 8 emphasis sets from curTable
    void setEmphasis(int32_t emph); // switch curTable to set emph (0-7)
    void reset() { setEmphasis(0); }
    int32_t getEntry(int32_t yiq) const { return curTable[yiq & 63]; }

    // Accessors named by bit position (bits 16-23, 8-15, 0-7), not by the channel shown.
    static int32_t getRed(int32_t rgb) { return (rgb >> 16) & 0xFF; }
    static int32_t getGreen(int32_t rgb) { return (rgb >> 8) & 0xFF; }
    static int32_t getBlue(int32_t rgb) { return rgb & 0xFF; }
    static int32_t getRgb(int32_t r, int32_t g, int32_t b) { return (r << 16) | (g << 8) | b; }

    // Record: curTable, emphTable, currentEmph.
    std::optional<std::vector<uint8_t>> ToBytes() override;
    bool FromBytes(std::span<const uint8_t> aData) override;
};

} // namespace octopad
