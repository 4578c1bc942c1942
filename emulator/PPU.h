// The picture processing unit. This is the minimal form the memory map and the core need (its
// registers, pattern memory and tiles); the picture work replaces it with the full unit.
#pragma once

#include "emulator/ISerializable.h"
#include "emulator/TILE.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace octopad {

class NES;

class PPU : public ISerializable {
public:
    explicit PPU(NES& aNes);
    ~PPU() override;

    NES& nes;
    std::vector<int32_t> vramMem;           // PPU address space image, 0x8000 cells
    std::array<int32_t, 256> spriteMem{};   // sprite memory bytes
    std::array<TILE*, 512> ptTile{};        // decoded pattern tiles: entry n is PPU address n * 16
    std::vector<std::unique_ptr<TILE>> ownTiles; // the 512 tiles for pattern RAM

    void reset();
    void setMirroring(int32_t mirroring);

    // Registers, as the memory map calls them.
    void updateControlReg1(int32_t value);
    void updateControlReg2(int32_t value);
    void writeSRAMAddress(int32_t address);
    void sramWrite(int32_t value);
    void scrollWrite(int32_t value);
    void writeVRAMAddress(int32_t address);
    void vramWrite(int32_t value);
    void sramDMA(int32_t value);
    int32_t readStatusRegister();
    int32_t sramLoad();
    int32_t vramLoad();
    bool isPixelWhite(int32_t x, int32_t y);
    void triggerRendering();

    // Record of the minimal form: pattern and name-table memory, sprite memory, pattern tiles.
    std::optional<std::vector<uint8_t>> ToBytes() override;
    bool FromBytes(std::span<const uint8_t> aData) override;
};

} // namespace octopad
