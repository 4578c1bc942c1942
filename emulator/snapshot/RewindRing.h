// The last frames played, for rewind: the buttons of every frame, and a compact machine state of
// every second one (the frames between are played again from the state before them). The newest
// state is kept whole; every older one as its difference (XOR) from the next newer one,
// compressed with LZ4, in one block of fixed size. When the frames or the bytes reach their bound,
// the oldest state goes.
//
//   record(nes, buttons)  after each frame played (buttons: NES::heldButtons before it)
//   stepBack(nes)         one frame back: the machine goes to the newest state before the frame
//                         before this one and plays from there to that frame again (its picture
//                         shown, no sound, the recorded buttons), which leaves it one frame
//                         earlier than before; false, with nothing changed, at the oldest frame
//
// Nothing is allocated after construction. Runs on the machine's thread.
#pragma once

#include "emulator/snapshot/CompactState.h"

#include <algorithm>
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
    static constexpr int32_t STATE_EVERY = 2;                // frames per state kept
    // The memory a ring of aFrames frames is given: 4 KB a frame (differences take a few hundred
    // bytes; the block's pages are written in turn, so all of it is in use after long play),
    // at most MAX_BYTES.
    static constexpr size_t BYTES_PER_FRAME = 4096;
    static size_t boundFor(int32_t aFrames) {
        return std::min(MAX_BYTES, static_cast<size_t>(std::max(aFrames, 1)) * BYTES_PER_FRAME);
    }

    // aMaxFrames: the frames kept (60 a second of play); aMaxBytes: the ring's memory in all
    // (at least its buffers, about 0.6 MB, and 4 KB for differences).
    explicit RewindRing(int32_t aMaxFrames, size_t aMaxBytes = MAX_BYTES);
    RewindRing(const RewindRing&) = delete;
    RewindRing& operator=(const RewindRing&) = delete;

    void clear();
    // The machine's state after a frame played with aButtons; false when the machine has no game
    // (the ring is then emptied).
    bool record(NES& aNes, std::array<uint8_t, 2> aButtons);
    bool stepBack(NES& aNes);

    // The frames that can be shown from the oldest state kept to the machine's, both included.
    int32_t frames() const { return _count == 0 ? 0 : static_cast<int32_t>(_frame - oldestFrame() + 1); }
    int32_t maxFrames() const { return _maxFrames; }
    int32_t states() const { return _count; }
    // The memory the ring holds: its block of differences and its buffers.
    size_t memoryBytes() const { return _capacity + _fixedBytes; }
    // The bytes of the block in use now.
    size_t usedBytes() const { return _used; }

  private:
    struct Entry {
        size_t offset;      // where its bytes start in the block (they may wrap round its end)
        uint32_t packed;    // compressed difference bytes
        uint32_t stateSize; // the state's own size
        int64_t frame;      // the frame number of the state
    };
    int64_t oldestFrame() const { return _count > 1 ? _entries[_first].frame : _newestFrame; }
    bool store(NES& aNes); // the machine's state (at _frame) becomes the newest
    bool popNewest();      // the newest older state back whole into _newest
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
    int32_t _count = 0;  // states kept, the newest included
    int64_t _frame = -1; // the machine's frame number (as the ring counts)
    CompactState _newest;
    int64_t _newestFrame = 0;
    std::vector<std::array<uint8_t, 2>> _buttons; // by frame number, round the vector
    CompactState _scratch;
    std::unique_ptr<uint8_t[]> _packed; // a compressed difference
    size_t _packedCapacity;
};

} // namespace octopad
