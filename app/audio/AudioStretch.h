// The audio thread's reader of the sound ring: takes one block of interleaved stereo floats at a
// time, following the ring's fill level. The machine at 60 frames per second makes about 44027
// pairs per second (the real console runs at 60.0988), the output takes 44100: each block is
// stretched or squeezed by at most MAX_RATE_ADJUST (linear interpolation), so in steady play the
// ring neither runs dry nor fills up. After a start or a dry block the ring first fills up to
// the target (two blocks and four video frames of sound) before sound plays again.
//
//   Read(ring, block)   audio thread: fills the block, or leaves it silent; false on a dry block
//   Restart()           the next block waits for the ring to fill up (after a Reset of the ring)
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace octopad {
class CircularBuffer;
}

namespace octopad::app {

class AudioStretch {
  public:
    static constexpr double MAX_RATE_ADJUST = 0.005;
    static constexpr int32_t SCRATCH_FLOATS = 16384; // the largest block resampled (bigger: copied)

    AudioStretch();
    // Floats buffered that the reader aims for with blocks of this many floats.
    static int32_t TargetFill(size_t aBlockFloats) { return int32_t(2 * aBlockFloats) + 4 * 735; }

    // True when the block got sound or the ring is still filling up after a start; false when
    // the ring ran dry (an underrun: the block is silence and the ring fills up again).
    bool Read(CircularBuffer& aRing, std::span<float> aBlock);
    void Restart() { _primed.store(false, std::memory_order_relaxed); }
    bool Primed() const { return _primed.load(std::memory_order_relaxed); }

  private:
    bool ReadStretched(CircularBuffer& aRing, std::span<float> aBlock, int32_t aFill);
    std::atomic<bool> _primed{false};
    std::vector<float> _scratch; // allocated once: the audio thread allocates nothing
};

} // namespace octopad::app
