// BNROM (iNES mapper 34): a 32 KiB program bank latch (the whole byte); pattern RAM or a
// fixed ROM.
#include "emulator/MMAP34.h"

#include "emulator/CPU.h"
#include "emulator/NES.h"
#include "emulator/PPU.h"
#include "emulator/ROM.h"
#include "emulator/StreamUtils.h"

#include <stdexcept>

namespace octopad {

MMAP34::MMAP34(NES& aNes) : MMAP(aNes) {}

void MMAP34::write(int32_t address, int32_t value) {
    if (address < 0x8000) {
        MMAP::write(address, value);
        return;
    }
    value &= 0xFF;
    load32kRomBank(value, 0x8000);
}

} // namespace octopad
