/*
 * Scales a block of samples by a volume gain, ramping from the gain the last block ended on and
 * storing the new one.
 */
#include "app/audio/OutputGain.h"

#include <algorithm>

namespace octopad::app {

float OutputGain::GainOf(int aVolume) {
    return float(std::clamp(aVolume, 0, 100)) / 100.0f;
}

void OutputGain::Apply(std::span<float> aBlock, int aChannels, float aTarget) {
    const size_t channels = size_t(std::max(aChannels, 1));
    const size_t frames = aBlock.size() / channels;
    const float start = _gain;
    if (start == aTarget) {
        if (aTarget != 1.0f)
            for (float& sample : aBlock)
                sample *= aTarget;
        return;
    }
    for (size_t f = 0; f < frames; ++f) {
        // With f + 1 the last frame reaches aTarget: 1 to 0 over four frames gives 0.75, 0.5,
        // 0.25, 0.
        const float gain = start + (aTarget - start) * float(f + 1) / float(frames);
        for (size_t c = 0; c < channels; ++c)
            aBlock[f * channels + c] *= gain;
    }
    _gain = aTarget;
}

} // namespace octopad::app
