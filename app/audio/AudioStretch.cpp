#include "app/audio/AudioStretch.h"

#include "common/CircularBuffer.h"

#include <algorithm>
#include <cmath>

namespace octopad::app {

AudioStretch::AudioStretch() : _scratch(SCRATCH_FLOATS), _last(SCRATCH_FLOATS) {}

bool AudioStretch::Read(CircularBuffer& aRing, std::span<float> aBlock) {
    int32_t fill = aRing.Size();
    if (!_primed.load(std::memory_order_relaxed)) {
        // The ring fills up to the target first; the blocks until then are silence, the
        // ordinary start-up latency.
        _lastFloats = 0;
        if (fill < TargetFill(aBlock.size())) {
            std::fill(aBlock.begin(), aBlock.end(), 0.0f);
            return true;
        }
        _primed.store(true, std::memory_order_relaxed);
    }
    const bool canRepeat = _lastFloats == aBlock.size();
    if (fill < RepeatFill(aBlock.size()) && canRepeat) {
        // The output reads faster than the machine makes sound: this block once more, and the
        // ring gains a block.
        std::copy(_last.begin(), _last.begin() + std::ptrdiff_t(aBlock.size()), aBlock.begin());
        _lastFloats = 0; // never the same block three times in a row
        _repeatedBlocks.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    if (fill > DropFill(aBlock.size())) {
        // The output reads slower: the oldest block of sound goes, so the sound stays close.
        const size_t drop = std::min(aBlock.size(), _scratch.size());
        if (static_cast<size_t>(aRing.ReadToArray(std::span<float>(_scratch.data(), drop), 0)) == drop)
            _droppedBlocks.fetch_add(1, std::memory_order_relaxed);
        fill = aRing.Size();
    }
    if (ReadStretched(aRing, aBlock, fill)) {
        if (aBlock.size() <= _last.size()) {
            std::copy(aBlock.begin(), aBlock.end(), _last.begin());
            _lastFloats = aBlock.size();
        }
        return true;
    }
    _primed.store(false, std::memory_order_relaxed);
    _lastFloats = 0;
    return false;
}

bool AudioStretch::ReadStretched(CircularBuffer& aRing, std::span<float> aBlock, int32_t aFill) {
    const size_t frames = aBlock.size() / 2;
    if (frames < 2 || aBlock.size() > _scratch.size()) return aRing.ReadBlock(aBlock);
    // Above the target a block takes a little more input than it plays, below a little less:
    // the full adjustment a quarter of the target away from it.
    const double target = TargetFill(aBlock.size());
    const double adjust =
        std::clamp((aFill - target) / target * MAX_RATE_ADJUST * 4, -MAX_RATE_ADJUST, MAX_RATE_ADJUST);
    const size_t inFrames =
        std::clamp(size_t(std::lround(double(frames) * (1.0 + adjust))), size_t(2), _scratch.size() / 2);
    const std::span<float> in(_scratch.data(), inFrames * 2);
    // More than the block's input must be buffered (as for a plain block read); a Reset racing
    // the copy makes ReadToArray give less, and the block stays silent.
    if (static_cast<size_t>(aFill) <= in.size() ||
        static_cast<size_t>(aRing.ReadToArray(in, 0)) != in.size()) {
        std::fill(aBlock.begin(), aBlock.end(), 0.0f);
        return false;
    }
    if (inFrames == frames) {
        std::copy(in.begin(), in.end(), aBlock.begin());
        return true;
    }
    // Linear interpolation of inFrames onto frames, the first and last frames kept as they are.
    const double step = double(inFrames - 1) / double(frames - 1);
    for (size_t i = 0; i < frames; ++i) {
        const double pos = double(i) * step;
        const size_t k = std::min(size_t(pos), inFrames - 2);
        const float t = float(pos - double(k));
        aBlock[2 * i] = in[2 * k] + (in[2 * k + 2] - in[2 * k]) * t;
        aBlock[2 * i + 1] = in[2 * k + 1] + (in[2 * k + 3] - in[2 * k + 1]) * t;
    }
    return true;
}

} // namespace octopad::app
