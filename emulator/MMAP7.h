// AxROM (iNES mapper 7): a 32 KiB program bank latch and one-screen mirroring select.
// Left out: bus conflicts.
#pragma once

#include "emulator/MMAP.h"

namespace octopad {

class MMAP7 : public MMAP {
public:
    explicit MMAP7(NES& aNes);

    void write(int32_t address, int32_t value) override;
    void loadROM() override;
    void checkROM(const ROM& aRom) const override;
};

} // namespace octopad
