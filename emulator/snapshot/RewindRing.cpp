// The rewind ring: XOR differences between neighbouring states, compressed with LZ4.
#include "emulator/snapshot/RewindRing.h"

#include "emulator/NES.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>

namespace octopad {

namespace {

// aOut = aOlder XOR aNewer over aOlder's length (aNewer counts as zeros past its end): the
// bytes that equal their neighbour's become zeros, which LZ4 packs to almost nothing.
void exclusiveOr(const uint8_t* aOlder, size_t aOlderSize, const uint8_t* aNewer, size_t aNewerSize,
                 uint8_t* aOut) {
    const size_t both = std::min(aOlderSize, aNewerSize);
    for (size_t i = 0; i < both; ++i)
        aOut[i] = aOlder[i] ^ aNewer[i];
    std::memcpy(aOut + both, aOlder + both, aOlderSize - both);
}

} // namespace

RewindRing::RewindRing(int32_t aMaxFrames, size_t aMaxBytes)
    : _maxFrames(std::max(aMaxFrames, 2)),
      _packedCapacity(static_cast<size_t>(LZ4_compressBound(static_cast<int>(CompactState::MAX_SIZE)))) {
    _entries.resize(static_cast<size_t>(_maxFrames));
    _fixedBytes = 3 * CompactState::MAX_SIZE + _packedCapacity + _entries.size() * sizeof(Entry);
    _capacity = std::max<size_t>(aMaxBytes > _fixedBytes ? aMaxBytes - _fixedBytes : 0, 4096);
    // Not zeroed: the pages are touched only as states fill them.
    _block.reset(new uint8_t[_capacity]);
    _diff.reset(new uint8_t[CompactState::MAX_SIZE]);
    _packed.reset(new uint8_t[_packedCapacity]);
}

void RewindRing::clear() {
    _used = 0;
    _first = 0;
    _count = 0;
    _newest.clear();
}

void RewindRing::put(size_t aAt, const uint8_t* aSrc, size_t aSize) {
    aAt %= _capacity;
    const size_t first = std::min(aSize, _capacity - aAt);
    std::memcpy(_block.get() + aAt, aSrc, first);
    std::memcpy(_block.get(), aSrc + first, aSize - first);
}

void RewindRing::get(size_t aAt, uint8_t* aDst, size_t aSize) const {
    aAt %= _capacity;
    const size_t first = std::min(aSize, _capacity - aAt);
    std::memcpy(aDst, _block.get() + aAt, first);
    std::memcpy(aDst + first, _block.get(), aSize - first);
}

void RewindRing::dropOldest() {
    _used -= _entries[_first].packed;
    _first = (_first + 1) % _entries.size();
    --_count;
}

bool RewindRing::record(NES& aNes, std::array<uint8_t, 2> aButtons) {
    if (!_scratch.save(aNes)) {
        clear();
        return false;
    }
    if (_count == 0) {
        _newest.swap(_scratch);
        _newestButtons = aButtons;
        _count = 1;
        _head = _used = 0;
        return true;
    }
    // The newest so far goes into the block as its difference from the new state.
    const auto older = _newest.bytes();
    const auto newer = _scratch.bytes();
    exclusiveOr(older.data(), older.size(), newer.data(), newer.size(), _diff.get());
    const int packed = LZ4_compress_default(
        reinterpret_cast<const char*>(_diff.get()), reinterpret_cast<char*>(_packed.get()),
        static_cast<int>(older.size()), static_cast<int>(_packedCapacity));
    if (packed <= 0) {
        clear();
        return false;
    }
    const size_t size = static_cast<size_t>(packed);
    // Room for it: the oldest states go first.
    while (_count > 1 && (_used + size > _capacity || _count >= _maxFrames))
        dropOldest();
    if (_count == 1) _head = _used = 0;
    if (size > _capacity) {
        // A difference larger than the whole block: only the new state is kept.
        _newest.swap(_scratch);
        _newestButtons = aButtons;
        return true;
    }
    Entry& e = _entries[(_first + static_cast<size_t>(_count) - 1) % _entries.size()];
    e = Entry{_head, static_cast<uint32_t>(size), static_cast<uint32_t>(older.size()), _newestButtons};
    put(_head, _packed.get(), size);
    _head = (_head + size) % _capacity;
    _used += size;
    ++_count;
    _newest.swap(_scratch);
    _newestButtons = aButtons;
    return true;
}

bool RewindRing::popNewest() {
    if (_count < 2) return false;
    const Entry& e = _entries[(_first + static_cast<size_t>(_count) - 2) % _entries.size()];
    get(e.offset, _packed.get(), e.packed);
    const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(_packed.get()),
                                      reinterpret_cast<char*>(_diff.get()), static_cast<int>(e.packed),
                                      static_cast<int>(CompactState::MAX_SIZE));
    uint8_t* out = _scratch.assign(e.stateSize);
    if (n != static_cast<int>(e.stateSize) || out == nullptr) {
        clear();
        return false;
    }
    const auto newer = _newest.bytes();
    exclusiveOr(_diff.get(), e.stateSize, newer.data(), newer.size(), out);
    _newest.swap(_scratch);
    _newestButtons = e.buttons;
    _head = e.offset;
    _used -= e.packed;
    --_count;
    return true;
}

bool RewindRing::stepBack(NES& aNes) {
    // The newest state is the machine's own; the frame before it is played again from the
    // state before that, with that frame's buttons.
    if (_count < 3) return false;
    popNewest();
    const std::array<uint8_t, 2> buttons = _newestButtons;
    if (!popNewest() || !_newest.restore(aNes)) {
        clear();
        return false;
    }
    struct Replay {
        NES& nes;
        ~Replay() {
            nes.quiet = false;
            nes.replayButtons.reset();
        }
    } replay{aNes};
    aNes.quiet = true;
    aNes.replayButtons = buttons;
    aNes.frame(false);
    return record(aNes, buttons);
}

} // namespace octopad
