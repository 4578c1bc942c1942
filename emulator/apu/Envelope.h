// The volume envelope of the pulse and noise channels: bits 0-5 of the channel's first register
// give either a constant volume or a decay from 15 down to 0 (looping back to 15 if asked),
// one step every period + 1 quarter-frame clocks; a write to the channel's length register
// restarts it. The channel plays `volume`.
#pragma once

#include <cstdint>

namespace octopad {

class Envelope {
  public:
    bool constantVolume = false; // bit 4: volume is `period`, not the decay level
    bool loop = false;           // bit 5: the decay starts again at 15 after 0
    bool start = false;          // set by a length register write: the next clock restarts
    int32_t period = 0;          // bits 0-3: the constant volume, or the divider's reload - 1
    int32_t divider = 0;         // quarter-frame clocks to the next decay step
    int32_t decayLevel = 0;      // 15 down to 0
    int32_t volume = 0;          // the level the channel plays, 0..15

    // Power-up and reset clear everything but the restart request, which survives.
    void reset() {
        constantVolume = loop = false;
        period = divider = decayLevel = volume = 0;
    }
    // Bits 0-5 of a write to the channel's first register.
    void write(int32_t value);
    void restart() { start = true; }
    // One quarter-frame clock of the frame sequencer.
    void clock();

    // The ranges a running envelope keeps for the values that a record carries; a record outside
    // them is damaged and refused.
    bool inRecordRange() const {
        return decayLevel >= 0 && decayLevel <= 15 && volume >= 0 && volume <= 15 && period >= 0 &&
               period <= 15;
    }
    // Keeps a restored divider within what the clocking expects.
    void sanitize();
};

} // namespace octopad
