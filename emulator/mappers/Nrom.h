// Mapper 0 (NROM): the plain cartridge, 16 or 32 KB of program ROM and 8 KB of pattern ROM or
// RAM, no bank switching. It is the base memory map unchanged.
#pragma once

#include "emulator/mappers/Mapper.h"

namespace octopad {

class Nrom : public Mapper {
  public:
    explicit Nrom(NES& aNes);
};

} // namespace octopad
