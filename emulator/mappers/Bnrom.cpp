// BNROM (iNES mapper 34): a 32 KiB program bank latch (the whole byte); pattern RAM or a
// fixed ROM.
#include "emulator/mappers/Bnrom.h"

#include "emulator/NES.h"
#include "emulator/cartridge/Cartridge.h"
#include "emulator/cpu/Cpu.h"
#include "emulator/ppu/Ppu.h"
#include "emulator/snapshot/RecordCodec.h"

#include <stdexcept>

namespace octopad {

Bnrom::Bnrom(NES& aNes) : Mapper(aNes) {}

void Bnrom::write(int32_t address, int32_t value) {
    if (address < 0x8000) {
        Mapper::write(address, value);
        return;
    }
    value &= 0xFF;
    load32kRomBank(value, 0x8000);
}

} // namespace octopad
