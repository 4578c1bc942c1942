// Mapper 0 (NROM): the plain cartridge, 16 or 32 KB of program ROM and 8 KB of pattern ROM or
// RAM, no bank switching. It is the base memory map unchanged.
#pragma once

#include "emulator/MMAP.h"

namespace octopad {

class MMAP0 : public MMAP {
  public:
    explicit MMAP0(NES& aNes);
};

} // namespace octopad
