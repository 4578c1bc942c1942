// UNROM (iNES mapper 2): a 16 KiB program bank latch for $8000; $C000 holds the last bank.
#include "emulator/MMAP2.h"

#include "emulator/CPU.h"
#include "emulator/NES.h"
#include "emulator/PPU.h"
#include "emulator/ROM.h"
#include "emulator/StreamUtils.h"

#include <stdexcept>

namespace octopad {

MMAP2::MMAP2(NES& aNes) : MMAP(aNes) {}

void MMAP2::write(int32_t address, int32_t value) {
    if (address < 0x8000) {
        MMAP::write(address, value);
        return;
    }
    value &= 0xFF;
    loadRomBank(value, 0x8000);
}

void MMAP2::checkROM(const ROM& aRom) const {
    if (!aRom.valid) throw std::runtime_error("UNROM: Invalid ROM! Unable to load.");
    MMAP::checkROM(aRom);
}

void MMAP2::loadROM() {
    checkROM(*nes.rom);
    loadRomBank(0, 0x8000);
    loadRomBank(nes.rom->romCount - 1, 0xC000);
    loadCHRROM();
    nes.cpu->requestIrq(CPU::IRQ_RESET);
}

} // namespace octopad
