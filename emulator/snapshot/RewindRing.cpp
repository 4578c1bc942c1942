// The rewind ring: XOR differences between neighbouring states, compressed with LZ4.
#include "emulator/snapshot/RewindRing.h"

#include "emulator/NES.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>

namespace octopad {

namespace {

constexpr int LZ4_ACCELERATION = 8;

// aOut = aOlder XOR aNewer over aOlder's length (aNewer counts as zeros past its end; aOut may
// be aOlder): the bytes that equal their neighbour's become zeros, which LZ4 packs to almost
// nothing.
void exclusiveOr(const uint8_t* aOlder, size_t aOlderSize, const uint8_t* aNewer, size_t aNewerSize,
                 uint8_t* aOut) {
    const size_t both = std::min(aOlderSize, aNewerSize);
    for (size_t i = 0; i < both; ++i)
        aOut[i] = aOlder[i] ^ aNewer[i];
    if (aOut != aOlder) std::memcpy(aOut + both, aOlder + both, aOlderSize - both);
}

} // namespace

RewindRing::RewindRing(int32_t aMaxFrames, size_t aMaxBytes)
    : _maxFrames(std::max(aMaxFrames, 2 * STATE_EVERY)),
      _packedCapacity(static_cast<size_t>(LZ4_compressBound(static_cast<int>(CompactState::MAX_SIZE)))) {
    _entries.resize(static_cast<size_t>(_maxFrames / STATE_EVERY + 2));
    _buttons.resize(static_cast<size_t>(_maxFrames + 2));
    _fixedBytes = 2 * CompactState::MAX_SIZE + _packedCapacity + _entries.size() * sizeof(Entry) +
                  _buttons.size() * sizeof(_buttons[0]);
    _capacity = std::max<size_t>(aMaxBytes > _fixedBytes ? aMaxBytes - _fixedBytes : 0, 4096);
    // Not zeroed: the pages are touched only as states fill them.
    _block.reset(new uint8_t[_capacity]);
    _packed.reset(new uint8_t[_packedCapacity]);
}

void RewindRing::clear() {
    _used = 0;
    _head = 0;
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
    ++_frame;
    _buttons[static_cast<size_t>(_frame) % _buttons.size()] = aButtons;
    // The oldest states the frames' bound leaves no room for go (the newest always stays).
    while (_count > 1 && _frame - _entries[_first].frame + 1 > _maxFrames)
        dropOldest();
    // A state every STATE_EVERY frames (and always a first one).
    if (_count > 0 && _frame % STATE_EVERY != 0) return true;
    return store(aNes);
}

bool RewindRing::store(NES& aNes) {
    if (!_scratch.save(aNes)) {
        clear();
        return false;
    }
    if (_count == 0) {
        _newest.swap(_scratch);
        _newestFrame = _frame;
        _count = 1;
        _head = _used = 0;
        return true;
    }
    // The newest so far goes into the block as its difference from the new state, made in its
    // own buffer (it becomes the next scratch).
    const auto newer = _scratch.bytes();
    uint8_t* older = _newest.data();
    const size_t olderSize = _newest.size();
    exclusiveOr(older, olderSize, newer.data(), newer.size(), older);
    // A difference is mostly zeros: LZ4's faster search loses little there.
    const int packed =
        LZ4_compress_fast(reinterpret_cast<const char*>(older), reinterpret_cast<char*>(_packed.get()),
                          static_cast<int>(olderSize), static_cast<int>(_packedCapacity), LZ4_ACCELERATION);
    if (packed <= 0) {
        clear();
        return false;
    }
    const size_t size = static_cast<size_t>(packed);
    // Room for it: the oldest states go first, also those older than the frames' bound.
    while (_count > 1 && (_used + size > _capacity || static_cast<size_t>(_count) >= _entries.size()))
        dropOldest();
    if (_count == 1) _head = _used = 0;
    if (size > _capacity) {
        // A difference larger than the whole block: only the new state is kept.
        _newest.swap(_scratch);
        _newestFrame = _frame;
        return true;
    }
    Entry& e = _entries[(_first + static_cast<size_t>(_count) - 1) % _entries.size()];
    e = Entry{_head, static_cast<uint32_t>(size), static_cast<uint32_t>(olderSize), _newestFrame};
    put(_head, _packed.get(), size);
    _head = (_head + size) % _capacity;
    _used += size;
    ++_count;
    _newest.swap(_scratch);
    _newestFrame = _frame;
    return true;
}

bool RewindRing::popNewest() {
    if (_count < 2) return false;
    const Entry& e = _entries[(_first + static_cast<size_t>(_count) - 2) % _entries.size()];
    uint8_t* out = _scratch.assign(e.stateSize);
    if (out == nullptr) {
        clear();
        return false;
    }
    get(e.offset, _packed.get(), e.packed);
    const int n =
        LZ4_decompress_safe(reinterpret_cast<const char*>(_packed.get()), reinterpret_cast<char*>(out),
                            static_cast<int>(e.packed), static_cast<int>(e.stateSize));
    if (n != static_cast<int>(e.stateSize)) {
        clear();
        return false;
    }
    const auto newer = _newest.bytes();
    exclusiveOr(out, e.stateSize, newer.data(), newer.size(), out);
    _newest.swap(_scratch);
    _newestFrame = e.frame;
    _head = e.offset;
    _used -= e.packed;
    --_count;
    return true;
}

bool RewindRing::stepBack(NES& aNes) {
    // The frame before the machine's is played again from the newest state before it.
    const int64_t target = _frame - 1;
    if (_count == 0 || oldestFrame() > target - 1) return false;
    while (_newestFrame > target - 1)
        if (!popNewest()) return false;
    if (!_newest.restore(aNes)) {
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
    for (int64_t f = _newestFrame + 1; f <= target; ++f) {
        aNes.replayButtons = _buttons[static_cast<size_t>(f) % _buttons.size()];
        aNes.frame(f < target); // only the frame shown makes its picture
    }
    _frame = target;
    return _frame % STATE_EVERY != 0 || store(aNes);
}

} // namespace octopad
