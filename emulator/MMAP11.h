// Color Dreams (iNES mapper 11): one latch, 32 KiB program bank in bits 0-3 and 8 KiB
// pattern bank in bits 4-7. Left out: bus conflicts.
#pragma once

#include "emulator/MMAP.h"

namespace octopad {

class MMAP11 : public MMAP {
public:
    explicit MMAP11(NES& aNes);

    void write(int32_t address, int32_t value) override;
};

} // namespace octopad
