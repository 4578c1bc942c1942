// AxROM (iNES mapper 7): a 32 KiB program bank latch and one-screen mirroring select.
// Left out: bus conflicts.
#pragma once

#include "emulator/mappers/Mapper.h"

namespace octopad {

class Axrom : public Mapper {
  public:
    explicit Axrom(NES& aNes);

    void write(int32_t address, int32_t value) override;
    void loadROM() override;
    void checkROM(const Cartridge& aRom) const override;
};

} // namespace octopad
