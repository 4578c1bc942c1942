// CNROM (iNES mapper 3): an 8 KiB pattern bank latch; the program ROM is fixed.
#include "emulator/MMAP3.h"

#include "emulator/CPU.h"
#include "emulator/NES.h"
#include "emulator/PPU.h"
#include "emulator/ROM.h"
#include "emulator/StreamUtils.h"

#include <stdexcept>

namespace octopad {

MMAP3::MMAP3(NES& aNes) : MMAP(aNes) {}

void MMAP3::write(int32_t address, int32_t value) {
    if (address < 0x8000) {
        MMAP::write(address, value);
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
