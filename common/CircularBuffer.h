// The ring of interleaved stereo floats between the thread that runs the frames (one writer)
// and the audio device's callback (one reader). Standard library only; no locks, so neither side
// ever waits.
//
//   CircularBuffer(maxSize)     capacity in floats, even and at least 2
//   Put(left, right)            writer: store one pair; a full ring drops it (returns false)
//   Put(value)                  writer: store one float
//   ReadToArray(dest, offset)   reader: copy what is buffered into dest from offset on
//   ReadBlock(block)            reader: fill the whole block if more than a block is buffered,
//                               otherwise fill it with silence and consume nothing
//   Size()                      any thread: floats buffered
//   Skip() / Reset()            any thread: drop everything buffered
//
// Safety: the read and write positions are 64-bit counts of floats that only grow, so a full
// ring is told apart from an empty one and the whole capacity is usable. The writer never
// overtakes the reader: a pair that does not fit is dropped (the newest sound is lost, the
// buffered sound stays intact). Reset advances the read position to the write position at once;
// a reader that was copying at that moment notices (its commit fails) and returns silence
// instead of samples the writer may already have replaced.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace octopad {

class CircularBuffer {
  public:
    explicit CircularBuffer(int32_t aMaxSize); // throws std::invalid_argument for odd or < 2
    CircularBuffer(const CircularBuffer&) = delete;
    CircularBuffer& operator=(const CircularBuffer&) = delete;

    // Writer side: one thread at a time (the thread that runs the frames).
    bool Put(float aLef, float aRight);
    bool Put(float aValue);

    // Reader side: one thread at a time (the audio callback).
    int32_t ReadToArray(std::span<float> aOther, int32_t aOffset = 0);
    bool ReadBlock(std::span<float> aBlock);

    // Any thread.
    int32_t Size() const;
    void Skip();
    void Reset();
    int32_t MaxSize() const { return _maxSize; }
    uint64_t DroppedFloats() const { return _droppedFloats.load(std::memory_order_relaxed); }
    uint64_t SilentBlocks() const { return _silentBlocks.load(std::memory_order_relaxed); }

  private:
    // Floats are atomics so that a reader racing a Reset and the writer reads defined values
    // (which it then throws away); on common hardware these are plain loads and stores.
    std::unique_ptr<std::atomic<float>[]> _data;
    int32_t _maxSize;
    alignas(64) std::atomic<uint64_t> _readPos{0};  // floats consumed since construction
    alignas(64) std::atomic<uint64_t> _writePos{0}; // floats stored since construction
    alignas(64) std::atomic<uint64_t> _droppedFloats{0};
    std::atomic<uint64_t> _silentBlocks{0};

    size_t Index(uint64_t aPos) const { return static_cast<size_t>(aPos % static_cast<uint64_t>(_maxSize)); }
};

} // namespace octopad
