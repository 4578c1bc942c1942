// The volume envelope of the pulse and noise channels.
#include "emulator/apu/Envelope.h"

#include <algorithm>

namespace octopad {

void Envelope::write(int32_t value) {
    constantVolume = (value & 0x10) != 0;
    period = value & 0x0F;
    loop = (value & 0x20) != 0;
    // `volume` follows the write at once instead of at the next clock, while the decay keeps its
    // place.
    volume = constantVolume ? period : decayLevel;
}

void Envelope::clock() {
    if (start) {
        start = false;
        // With period 3, level 15 lasts four clocks before the step to 14.
        divider = period + 1;
        decayLevel = 15;
    } else if (--divider <= 0) {
        divider = period + 1;
        if (decayLevel > 0) {
            --decayLevel;
        } else if (loop) {
            decayLevel = 15;
        }
    }
    volume = constantVolume ? period : decayLevel;
}

void Envelope::sanitize() {
    period &= 0x0F;
    // 16 is the longest reload, period 15 plus 1; a divider of 0 expires on the next clock.
    divider = std::clamp(divider, 0, 16);
    decayLevel = std::clamp(decayLevel, 0, 15);
    volume = std::clamp(volume, 0, 15);
}

} // namespace octopad
