// Color Dreams (iNES mapper 11): one latch, 32 KiB program bank in bits 0-3 and 8 KiB
// pattern bank in bits 4-7. Left out: bus conflicts.
#pragma once

#include "emulator/mappers/Mapper.h"

namespace octopad {

class ColorDreams : public Mapper {
  public:
    explicit ColorDreams(NES& aNes);

    void write(int32_t address, int32_t value) override;
};

} // namespace octopad
