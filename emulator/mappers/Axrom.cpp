// AxROM (iNES mapper 7): a 32 KiB program bank latch and one-screen mirroring select.
#include "emulator/mappers/Axrom.h"

#include "emulator/NES.h"
#include "emulator/cartridge/Cartridge.h"
#include "emulator/cpu/Cpu.h"
#include "emulator/ppu/Ppu.h"
#include "emulator/snapshot/RecordCodec.h"

#include <stdexcept>

namespace octopad {

// Handles one byte written at $8000 or above as both the program bank and the choice of screen;
// lower addresses go to Mapper::write.
Axrom::Axrom(NES& aNes) : Mapper(aNes) {}

void Axrom::write(int32_t address, int32_t value) {
    if (address < 0x8000) {
        Mapper::write(address, value);
        return;
    }
    value &= 0xFF;
    // Bits 0-2 count 32 KiB units: 0x13 selects unit 3, so 16 KiB banks 6 and 7, wrapped by the
    // image's bank count.
    load32kRomBank(value & 7, 0x8000);
    nes.ppu->setMirroring((value & 0x10) != 0 ? Cartridge::SINGLESCREEN_MIRRORING2
                                              : Cartridge::SINGLESCREEN_MIRRORING);
}

void Axrom::checkROM(const Cartridge& aRom) const {
    if (!aRom.valid) throw std::runtime_error("AOROM: Invalid ROM! Unable to load.");
    Mapper::checkROM(aRom);
}

void Axrom::loadROM() {
    checkROM(*nes.rom);
    loadPRGROM();
    loadCHRROM();
    nes.cpu->requestIrq(Cpu::IRQ_RESET);
}

} // namespace octopad
