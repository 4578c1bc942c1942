// One name table: the tile number of each of its 32 x 32 positions and, per position, the
// palette base (0, 4, 8 or 12) expanded from the attribute bytes when they are written, so the
// renderer needs one array read per tile. Standard library only.
#pragma once

#include "emulator/snapshot/Serializable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace octopad {

class NameTable : public Serializable {
  public:
    NameTable() : NameTable(32, 32, "") {}
    NameTable(int32_t aWidth, int32_t aHeight, std::string aName);

    int32_t width;
    int32_t height;
    std::string name;            // "Nt0" .. "Nt3"
    std::vector<int32_t> tile;   // tile number of each position, row-major
    std::vector<int32_t> attrib; // palette base of each position, row-major

    int32_t getTileIndex(int32_t x, int32_t y) const { return tile[y * width + x]; }
    int32_t getAttrib(int32_t x, int32_t y) const { return attrib[y * width + x]; }
    // Expands attribute byte index (0-63) over its 4 x 4 tile block.
    void writeAttrib(int32_t index, int32_t value);

    // Record: width, height, name, tile, attrib.
    std::optional<std::vector<uint8_t>> ToBytes() override;
    bool FromBytes(std::span<const uint8_t> aData) override;
};

} // namespace octopad
