// UNROM (iNES mapper 2): a 16 KiB program bank latch for $8000; $C000 holds the last bank.
#include "emulator/mappers/Uxrom.h"

#include "emulator/NES.h"
#include "emulator/cartridge/Cartridge.h"
#include "emulator/cpu/Cpu.h"
#include "emulator/ppu/Ppu.h"
#include "emulator/snapshot/RecordCodec.h"

#include <stdexcept>

namespace octopad {

// Switches the 16 KiB program bank at $8000 on any write from $8000 up, and passes lower addresses
// to the base mapper. The class adds no fields of its own.
Uxrom::Uxrom(NES& aNes) : Mapper(aNes) {}

void Uxrom::write(int32_t address, int32_t value) {
    if (address < 0x8000) {
        Mapper::write(address, value);
        return;
    }
    value &= 0xFF;
    loadRomBank(value, 0x8000);
}

void Uxrom::checkROM(const Cartridge& aRom) const {
    if (!aRom.valid) throw std::runtime_error("UNROM: Invalid ROM! Unable to load.");
    Mapper::checkROM(aRom);
}

void Uxrom::loadROM() {
    checkROM(*nes.rom);
    loadRomBank(0, 0x8000);
    // With 8 banks this is bank 7; write() only replaces $8000, so it stays.
    loadRomBank(nes.rom->romCount - 1, 0xC000);
    loadCHRROM();
    nes.cpu->requestIrq(Cpu::IRQ_RESET);
}

} // namespace octopad
