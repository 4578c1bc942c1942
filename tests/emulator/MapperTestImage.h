// Small in-memory iNES images for mapper tests: every 8 KiB program page is filled with its
// page number and every 1 KiB pattern unit with its unit number, so one byte read anywhere
// tells which bank is mapped there.
#pragma once

#include "emulator/NES.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace octopad::test {

// prg16: 16 KiB program banks; chr8: 8 KiB pattern banks (0 = pattern RAM); flags6/7 as the header's.
inline std::vector<uint8_t> makeBankImage(int mapper, int prg16, int chr8, int extraFlags6 = 0) {
    std::vector<uint8_t> img(16, 0);
    img[0] = 'N';
    img[1] = 'E';
    img[2] = 'S';
    img[3] = 0x1A;
    img[4] = static_cast<uint8_t>(prg16);
    img[5] = static_cast<uint8_t>(chr8);
    img[6] = static_cast<uint8_t>(((mapper & 0x0F) << 4) | extraFlags6);
    img[7] = static_cast<uint8_t>(mapper & 0xF0);
    for (int page = 0; page < prg16 * 2; ++page)
        img.insert(img.end(), 8192, static_cast<uint8_t>(page));
    for (int unit = 0; unit < chr8 * 8; ++unit)
        img.insert(img.end(), 1024, static_cast<uint8_t>(unit));
    return img;
}

// A machine with the image loaded under the name "test.nes".
inline std::unique_ptr<NES> makeMachine(const std::vector<uint8_t>& image) {
    auto opts = std::make_shared<Options>();
    opts->loadRom = [image](const std::string&) { return std::optional<std::vector<uint8_t>>(image); };
    auto nes = std::make_unique<NES>(opts);
    nes->loadROM("test.nes");
    return nes;
}

// The 8 KiB program page mapped at a CPU address, and the 1 KiB pattern unit at a PPU address.
inline int prgPageAt(NES& nes, int address) {
    return nes.cpu->mem[address];
}
inline int chrUnitAt(NES& nes, int address) {
    return nes.ppu->vram[address];
}
// The pattern tile at a PPU address must be the image's own tile for that unit.
inline bool tilesMatch(NES& nes, int address) {
    const int unit = nes.ppu->vram[address];
    const PatternTile* expected =
        nes.rom->vromTile[unit / 4][(unit % 4) * 64 + ((address & 0x3FF) >> 4)].get();
    return nes.ppu->ptTile[address >> 4] == expected;
}

} // namespace octopad::test
