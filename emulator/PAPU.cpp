// The audio processing unit (minimal form).
#include "emulator/PAPU.h"

namespace octopad {

PAPU::PAPU(NES& aNes) : nes(aNes) {}

void PAPU::reset() {}
void PAPU::writeReg(int32_t, int32_t) {}
int32_t PAPU::readReg(int32_t) { return 0; }

} // namespace octopad
