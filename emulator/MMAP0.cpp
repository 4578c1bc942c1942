// Mapper 0 (NROM).
#include "emulator/MMAP0.h"

namespace octopad {

MMAP0::MMAP0(NES& aNes) : MMAP(aNes) {}

} // namespace octopad
