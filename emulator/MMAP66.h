// GxROM (iNES mapper 66): one latch, 32 KiB program bank in bits 4-5 and 8 KiB pattern
// bank in bits 0-1. Left out: bus conflicts.
#pragma once

#include "emulator/MMAP.h"

namespace octopad {

class MMAP66 : public MMAP {
public:
    explicit MMAP66(NES& aNes);

    void write(int32_t address, int32_t value) override;
};

} // namespace octopad
