// GxROM (iNES mapper 66): one latch, 32 KiB program bank in bits 4-5 and 8 KiB pattern
// bank in bits 0-1.
#include "emulator/mappers/Gxrom.h"

#include "emulator/NES.h"
#include "emulator/cartridge/Cartridge.h"
#include "emulator/cpu/Cpu.h"
#include "emulator/ppu/Ppu.h"
#include "emulator/snapshot/RecordCodec.h"

#include <stdexcept>

namespace octopad {

Gxrom::Gxrom(NES& aNes) : Mapper(aNes) {}

void Gxrom::write(int32_t address, int32_t value) {
    if (address < 0x8000) {
        Mapper::write(address, value);
        return;
    }
    value &= 0xFF;
    load32kRomBank((value >> 4) & 3, 0x8000);
    load8kVromBank((value & 3) * 2, 0x0000);
}

} // namespace octopad
