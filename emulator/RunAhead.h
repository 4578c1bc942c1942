// Run-ahead: each shown picture is made that many frames ahead of the machine, so a press shows
// that many frames sooner. One call plays the real frame (its sound, status texts and battery
// writes go to the front end; no picture when it runs ahead), saves the machine, plays aFrames
// more quietly on the same buttons (the last one's picture is shown, nothing else reaches the
// front end, the joypads' taps are left alone), and puts the machine back where the real frame
// left it. Allocation-free once the first state has been taken.
#pragma once

#include "emulator/snapshot/CompactState.h"

#include <cstdint>

namespace octopad {

class NES;

class RunAhead {
  public:
    static constexpr int32_t MAX_FRAMES = 2;

    // One shown frame with aFrames (0 to MAX_FRAMES, clamped) run ahead; aIsSkip: no picture at
    // all (as NES::frame's). The state the machine ends in is the real frame's.
    void frame(NES& aNes, int32_t aFrames, bool aIsSkip);

  private:
    CompactState _state;
};

} // namespace octopad
