// UNROM (iNES mapper 2): a 16 KiB program bank latch for $8000; $C000 holds the last bank.
// Pattern memory is the board's RAM or a fixed ROM. Left out: bus conflicts.
#pragma once

#include "emulator/MMAP.h"

namespace octopad {

class MMAP2 : public MMAP {
public:
    explicit MMAP2(NES& aNes);

    void write(int32_t address, int32_t value) override;
    void loadROM() override;
    void checkROM(const ROM& aRom) const override;
};

} // namespace octopad
