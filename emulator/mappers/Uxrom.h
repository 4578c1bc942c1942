// UNROM (iNES mapper 2): a 16 KiB program bank latch for $8000; $C000 holds the last bank.
// Pattern memory is the board's RAM or a fixed ROM. Left out: bus conflicts.
#pragma once

#include "emulator/mappers/Mapper.h"

namespace octopad {

class Uxrom : public Mapper {
  public:
    explicit Uxrom(NES& aNes);

    void write(int32_t address, int32_t value) override;
    void loadROM() override;
    void checkROM(const Cartridge& aRom) const override;
};

} // namespace octopad
