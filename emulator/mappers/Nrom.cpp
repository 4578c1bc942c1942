// Mapper 0 (NROM).
#include "emulator/mappers/Nrom.h"

namespace octopad {

Nrom::Nrom(NES& aNes) : Mapper(aNes) {}

} // namespace octopad
