// GxROM (iNES mapper 66): one latch, 32 KiB program bank in bits 4-5 and 8 KiB pattern
// bank in bits 0-1.
#include "emulator/MMAP66.h"

#include "emulator/CPU.h"
#include "emulator/NES.h"
#include "emulator/PPU.h"
#include "emulator/ROM.h"
#include "emulator/StreamUtils.h"

#include <stdexcept>

namespace octopad {

MMAP66::MMAP66(NES& aNes) : MMAP(aNes) {}

void MMAP66::write(int32_t address, int32_t value) {
    if (address < 0x8000) {
        MMAP::write(address, value);
        return;
    }
    value &= 0xFF;
    load32kRomBank((value >> 4) & 3, 0x8000);
    load8kVromBank((value & 3) * 2, 0x0000);
}

} // namespace octopad
