// The machine's whole state as plain bytes, for states taken every frame (rewind, run-ahead):
// memory as bytes, the units' registers and timing, the sound unit's filter and output state,
// the board's registers. Program slots and image pattern tiles are stored as page and tile
// numbers and linked again on restore. It never goes to disk (save files use NES::ToBytes), so
// it is only read by the build that wrote it; a state of another image, another version or a
// damaged one is refused.
//
// Layout: a header (magic, version, the image's CRC-32 as Cartridge::imageCrc has it, the payload
// size), the payload, then a 64-bit checksum of header and payload.
//
// The machine's joypads and light gun are the front end's input, not part of the state: a
// restore leaves the buttons as the player holds them now.
//
// Taken between frames (NES::frame calls). save and restore allocate nothing once the object's
// storage (MAX_SIZE bytes) and the board record's buffer exist, and restore copies only the
// video memory, program slots and pattern tiles that differ from what the machine holds.
#pragma once

#include "emulator/snapshot/RecordWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

namespace octopad {

class NES;

class CompactState {
  public:
    static constexpr uint32_t MAGIC = 0x5343434F; // "OCCS"
    static constexpr uint16_t VERSION = 1;
    static constexpr size_t HEADER_SIZE = 16;
    static constexpr size_t CHECK_SIZE = 8;
    static constexpr size_t MAX_SIZE = 192 * 1024; // far above any state (about 100 KiB at most)

    CompactState();
    CompactState(const CompactState&) = delete;
    CompactState& operator=(const CompactState&) = delete;

    // Takes the state of aNes; false (the state then empty) without a game loaded or when the
    // machine holds something the format cannot name (logged).
    bool save(NES& aNes);
    // Puts this state back into aNes; false, changing nothing, when it is empty, damaged, of
    // another version or of another image than the one aNes has loaded.
    bool restore(NES& aNes) const { return restore(aNes, bytes()); }
    static bool restore(NES& aNes, std::span<const uint8_t> aState);

    std::span<const uint8_t> bytes() const { return {_data.get(), _size}; }
    uint8_t* data() { return _data.get(); } // the state's bytes, to change in place
    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    // Room for a state of aSize bytes read from elsewhere (a rewind ring): fill it, then the
    // state is those bytes. Returns nullptr for a size above MAX_SIZE.
    uint8_t* assign(size_t aSize);
    void clear() { _size = 0; }
    void swap(CompactState& aOther) noexcept {
        _data.swap(aOther._data);
        std::swap(_size, aOther._size);
    }

    // The state's checksum: 64 bits over whole words in four lanes (a few GB a second).
    static uint64_t checksum(std::span<const uint8_t> aData);
    // Whether a state's header and checksum are whole and name aImageCrc (nothing else is read).
    static bool intact(std::span<const uint8_t> aState, uint32_t aImageCrc);

  private:
    template <class IO> static void visitUnits(IO& aIo, NES& aNes); // the units' plain fields
    std::unique_ptr<uint8_t[]> _data;
    size_t _size = 0;
    RecordWriter _boardRegisters; // reused: the board's register record
};

} // namespace octopad
