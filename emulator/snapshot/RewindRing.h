// The states of the last frames played, for rewind: one compact machine state per frame, with
// the buttons the frame was played with. The newest state is kept whole; every older one as its
// difference (XOR) from the next newer one, compressed with LZ4, in one block of fixed size. When
// the frames or the bytes reach their bound, the oldest state goes.
//
//   record(nes, buttons)  after a frame: the machine's state becomes the newest
//   stepBack(nes)         one frame back: the machine goes to the state before the newest and
//                         plays the frame to it again (its picture shown, no sound, the recorded
//                         buttons), which leaves it one frame earlier than before; false, with
//                         nothing changed, when no older state is kept
//
// Nothing is allocated after construction. Runs on the machine's thread.
#pragma once

#include "emulator/snapshot/CompactState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace octopad {

class NES;

class RewindRing {
  public:
    static constexpr size_t MAX_BYTES = 64u * 1024u * 1024u; // the whole ring, its buffers too

    // aMaxFrames: the states kept (60 a second of play); aMaxBytes: the ring's memory in all
    // (at least its buffers, about 0.8 MB, and 4 KB for differences).
    explicit RewindRing(int32_t aMaxFrames, size_t aMaxBytes = MAX_BYTES);
    RewindRing(const RewindRing&) = delete;
    RewindRing& operator=(const RewindRing&) = delete;

    void clear();
    // Keeps the machine's state, played with aButtons (NES::heldButtons before the frame), as
    // the newest; false when the machine has no game (the ring is then emptied).
    bool record(NES& aNes, std::array<uint8_t, 2> aButtons);
    bool stepBack(NES& aNes);

    int32_t frames() const { return _count; }
    int32_t maxFrames() const { return _maxFrames; }
    // The memory the ring holds: its block of differences and its state buffers.
    size_t memoryBytes() const { return _capacity + _fixedBytes; }
    // The bytes of the block in use now.
    size_t usedBytes() const { return _used; }

  private:
    struct Entry {
        size_t offset;      // where its bytes start in the block (they may wrap round its end)
        uint32_t packed;    // compressed difference bytes
        uint32_t stateSize; // the state's own size
        std::array<uint8_t, 2> buttons;
    };
    // Takes the newest older state off the block, into _newest (its buttons into _newestButtons).
    bool popNewest();
    void dropOldest();
    void put(size_t aAt, const uint8_t* aSrc, size_t aSize);
    void get(size_t aAt, uint8_t* aDst, size_t aSize) const;

    int32_t _maxFrames;
    size_t _capacity;   // the block's bytes
    size_t _fixedBytes; // the buffers beside it
    std::unique_ptr<uint8_t[]> _block;
    size_t _used = 0;            // bytes in use, from the oldest entry's offset on
    size_t _head = 0;            // where the next entry goes
    std::vector<Entry> _entries; // a ring of the older states, oldest at _first
    size_t _first = 0;
    int32_t _count = 0; // states kept, the newest included
    CompactState _newest;
    std::array<uint8_t, 2> _newestButtons{};
    CompactState _scratch;
    std::unique_ptr<uint8_t[]> _diff;   // a difference before compression
    std::unique_ptr<uint8_t[]> _packed; // a compressed difference
    size_t _packedCapacity;
};

} // namespace octopad
