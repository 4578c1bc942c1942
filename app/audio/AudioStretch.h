// The audio thread's reader of the sound ring: takes one block of interleaved stereo floats at a
// time, following the ring's fill level, so that the sound plays late by a small, bounded time.
// The machine at 60 frames per second makes about 44027 pairs per second (the real console runs
// at 60.0988), the output takes 44100, and a host's audio clock may be off by a few per cent:
//   - near the target (one block and two video frames of sound) each block is stretched or
//     squeezed by at most MAX_RATE_ADJUST (linear interpolation), so in steady play the ring
//     neither runs dry nor fills up;
//   - above the drop mark (the target and one and a half video frames) a whole block of the
//     oldest sound is dropped first, so the buffered sound stays under about 100 ms however
//     slow the output reads;
//   - below the repeat mark (the target less one and a half video frames) the last block plays
//     once more and nothing is taken, so an output that reads fast does not run the ring dry.
// After a start or a dry block the ring first fills up to the target before sound plays again.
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
    static constexpr double MAX_RATE_ADJUST = 0.01;
    static constexpr int32_t SCRATCH_FLOATS = 16384;       // the largest block resampled (bigger: copied)
    static constexpr int32_t VIDEO_FRAME_FLOATS = 2 * 735; // the sound of one video frame

    AudioStretch();
    // Floats buffered that the reader aims for with blocks of this many floats, and the marks
    // above which it drops a block and below which it repeats one.
    static int32_t TargetFill(size_t aBlockFloats) { return int32_t(aBlockFloats) + 2 * VIDEO_FRAME_FLOATS; }
    static int32_t DropFill(size_t aBlockFloats) {
        return TargetFill(aBlockFloats) + 3 * VIDEO_FRAME_FLOATS / 2;
    }
    static int32_t RepeatFill(size_t aBlockFloats) {
        return TargetFill(aBlockFloats) - 3 * VIDEO_FRAME_FLOATS / 2;
    }

    // True when the block got sound or the ring is still filling up after a start; false when
    // the ring ran dry (an underrun: the block is silence and the ring fills up again).
    bool Read(CircularBuffer& aRing, std::span<float> aBlock);
    void Restart() { _primed.store(false, std::memory_order_relaxed); }
    bool Primed() const { return _primed.load(std::memory_order_relaxed); }
    // Blocks dropped above the drop mark and played twice below the repeat mark, since start.
    uint64_t DroppedBlocks() const { return _droppedBlocks.load(std::memory_order_relaxed); }
    uint64_t RepeatedBlocks() const { return _repeatedBlocks.load(std::memory_order_relaxed); }

  private:
    bool ReadStretched(CircularBuffer& aRing, std::span<float> aBlock, int32_t aFill);
    std::atomic<bool> _primed{false};
    std::atomic<uint64_t> _droppedBlocks{0}, _repeatedBlocks{0};
    std::vector<float> _scratch; // allocated once: the audio thread allocates nothing
    std::vector<float> _last;    // the last block played, for a repeat
    size_t _lastFloats = 0;      // its length (0: none to repeat)
};

} // namespace octopad::app
