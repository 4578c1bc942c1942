// The volume of the app's sound output, applied to each block after the core's samples (the core's
// sound stays as it is). A change of volume is ramped across one block, frame by frame, from the
// gain of the last block to the new one, so moving the slider never clicks. Audio thread only.
#pragma once

#include <span>

namespace octopad::app {

class OutputGain {
  public:
    // The gain of a volume setting 0..100 (clamped): the share of full amplitude.
    static float GainOf(int aVolume);

    // Scales a block of interleaved frames of aChannels samples, ramping to aTarget.
    void Apply(std::span<float> aBlock, int aChannels, float aTarget);
    float Gain() const { return _gain; }
    // The next block starts at aGain (no ramp from a gain heard before a pause).
    void Reset(float aGain) { _gain = aGain; }

  private:
    float _gain = 1.0f;
};

} // namespace octopad::app
