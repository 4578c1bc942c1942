// GxROM (iNES mapper 66): one latch, 32 KiB program bank in bits 4-5 and 8 KiB pattern
// bank in bits 0-1. Left out: bus conflicts.
#pragma once

#include "emulator/mappers/Mapper.h"

namespace octopad {

class Gxrom : public Mapper {
  public:
    explicit Gxrom(NES& aNes);

    void write(int32_t address, int32_t value) override;
};

} // namespace octopad
