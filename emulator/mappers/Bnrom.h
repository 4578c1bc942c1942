// BNROM (iNES mapper 34): a 32 KiB program bank latch (the whole byte); pattern RAM or a
// fixed ROM. Left out: the NINA-001 variant's registers at $7FFD-$7FFF, bus conflicts.
#pragma once

#include "emulator/mappers/Mapper.h"

namespace octopad {

class Bnrom : public Mapper {
  public:
    explicit Bnrom(NES& aNes);

    void write(int32_t address, int32_t value) override;
};

} // namespace octopad
