// CNROM (iNES mapper 3): an 8 KiB pattern bank latch; the program ROM is fixed.
// Left out: bus conflicts and the copy-protection diodes of some boards.
#pragma once

#include "emulator/mappers/Mapper.h"

namespace octopad {

class Cnrom : public Mapper {
  public:
    explicit Cnrom(NES& aNes);

    void write(int32_t address, int32_t value) override;
};

} // namespace octopad
