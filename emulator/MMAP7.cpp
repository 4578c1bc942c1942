// AxROM (iNES mapper 7): a 32 KiB program bank latch and one-screen mirroring select.
#include "emulator/MMAP7.h"

#include "emulator/CPU.h"
#include "emulator/NES.h"
#include "emulator/PPU.h"
#include "emulator/ROM.h"
#include "emulator/StreamUtils.h"

#include <stdexcept>

namespace octopad {

// Writes from 0x8000 up act as one register setting both program bank and mirroring; lower
// addresses go to the base class.
MMAP7::MMAP7(NES& aNes) : MMAP(aNes) {}

void MMAP7::write(int32_t address, int32_t value) {
    if (address < 0x8000) {
        MMAP::write(address, value);
        return;
    }
    value &= 0xFF;
    // Bits 0-2 pick the bank, bit 4 the screen: 0x13 gives bank 3 and SINGLESCREEN_MIRRORING2.
    load32kRomBank(value & 7, 0x8000);
    nes.ppu->setMirroring((value & 0x10) != 0 ? ROM::SINGLESCREEN_MIRRORING2 : ROM::SINGLESCREEN_MIRRORING);
}

void MMAP7::checkROM(const ROM& aRom) const {
    if (!aRom.valid) throw std::runtime_error("AOROM: Invalid ROM! Unable to load.");
    MMAP::checkROM(aRom);
}

void MMAP7::loadROM() {
    // An invalid image throws here, before the load calls and the reset request.
    checkROM(*nes.rom);
    loadPRGROM();
    loadCHRROM();
    nes.cpu->requestIrq(CPU::IRQ_RESET);
}

} // namespace octopad
