// CNROM (iNES mapper 3): an 8 KiB pattern bank latch; the program ROM is fixed.
#include "emulator/mappers/Cnrom.h"

#include "emulator/NES.h"
#include "emulator/cartridge/Cartridge.h"
#include "emulator/cpu/Cpu.h"
#include "emulator/ppu/Ppu.h"
#include "emulator/snapshot/RecordCodec.h"

#include <stdexcept>

namespace octopad {

Cnrom::Cnrom(NES& aNes) : Mapper(aNes) {}

void Cnrom::write(int32_t address, int32_t value) {
    if (address < 0x8000) {
        Mapper::write(address, value);
        return;
    }
    value &= 0xFF;
    // An image with pattern RAM has no banks to select: the write changes nothing.
    const int32_t pairs = nes.rom->vromCount / 2;
    if (pairs <= 0) return;
    const int32_t b = (value % pairs) * 2;
    load8kVromBank(b, 0x0000);
}

} // namespace octopad
