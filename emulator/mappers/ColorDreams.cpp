// Color Dreams (iNES mapper 11): one latch, 32 KiB program bank in bits 0-3 and 8 KiB
// pattern bank in bits 4-7.
#include "emulator/mappers/ColorDreams.h"

#include "emulator/NES.h"
#include "emulator/cartridge/Cartridge.h"
#include "emulator/cpu/Cpu.h"
#include "emulator/ppu/Ppu.h"
#include "emulator/snapshot/RecordCodec.h"

#include <stdexcept>

namespace octopad {

ColorDreams::ColorDreams(NES& aNes) : Mapper(aNes) {}

void ColorDreams::write(int32_t address, int32_t value) {
    if (address < 0x8000) {
        Mapper::write(address, value);
        return;
    }
    value &= 0xFF;
    const int32_t romCount = nes.rom->romCount;
    const int32_t p = (value & 0xF) * 2;
    loadRomBank(p % romCount, 0x8000);
    loadRomBank((p + 1) % romCount, 0xC000);
    if (nes.rom->vromCount > 0) {
        const int32_t c = ((value >> 4) * 2) % nes.rom->vromCount;
        loadVromBank(c, 0x0000);
        loadVromBank(c + 1, 0x1000);
    }
}

} // namespace octopad
