// The audio processing unit. This is the minimal form the memory map and the machine need; the
// sound work replaces it with the full unit and its channels.
#pragma once

#include <cstdint>

namespace octopad {

class NES;

class PAPU {
public:
    explicit PAPU(NES& aNes);

    NES& nes;

    void reset();
    void writeReg(int32_t address, int32_t value);
    int32_t readReg(int32_t address);
};

} // namespace octopad
