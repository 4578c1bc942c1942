// Lock-free single-writer, single-reader ring with a reset that any thread may call.
#include "common/CircularBuffer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace octopad {

CircularBuffer::CircularBuffer(int32_t aMaxSize) : _maxSize(aMaxSize) {
    // Pairs are written two floats at a time; an odd capacity would split a pair over the wrap.
    if (aMaxSize < 2 || aMaxSize % 2 != 0)
        throw std::invalid_argument("CircularBuffer capacity must be even and at least 2, got " +
                                    std::to_string(aMaxSize));
    _data = std::make_unique<std::atomic<float>[]>(static_cast<size_t>(aMaxSize));
    for (int32_t i = 0; i < aMaxSize; ++i)
        _data[i].store(0.0f, std::memory_order_relaxed);
}

bool CircularBuffer::Put(float aLef, float aRight) {
    const uint64_t write = _writePos.load(std::memory_order_relaxed);
    // Acquire: the reader's copies out of the slots we are about to reuse are finished.
    const uint64_t read = _readPos.load(std::memory_order_acquire);
    if (write + 2 - read > static_cast<uint64_t>(_maxSize)) {
        _droppedFloats.fetch_add(2, std::memory_order_relaxed);
        return false;
    }
    // Release stores pair with the reader's acquire loads: a reader that sees a new sample also
    // sees the read position that freed its slot, so its commit fails after a Reset.
    _data[Index(write)].store(aLef, std::memory_order_release);
    _data[Index(write + 1)].store(aRight, std::memory_order_release);
    _writePos.store(write + 2, std::memory_order_release);
    return true;
}

bool CircularBuffer::Put(float aValue) {
    const uint64_t write = _writePos.load(std::memory_order_relaxed);
    const uint64_t read = _readPos.load(std::memory_order_acquire);
    if (write + 1 - read > static_cast<uint64_t>(_maxSize)) {
        _droppedFloats.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    _data[Index(write)].store(aValue, std::memory_order_release);
    _writePos.store(write + 1, std::memory_order_release);
    return true;
}

int32_t CircularBuffer::ReadToArray(std::span<float> aOther, int32_t aOffset) {
    if (aOffset < 0 || static_cast<size_t>(aOffset) >= aOther.size()) return 0;
    const uint64_t read = _readPos.load(std::memory_order_acquire);
    const uint64_t write = _writePos.load(std::memory_order_acquire);
    const uint64_t buffered = write > read ? write - read : 0;
    const size_t room = aOther.size() - static_cast<size_t>(aOffset);
    const size_t count = static_cast<size_t>(std::min<uint64_t>(buffered, room));
    if (count == 0) return 0;

    // At most two runs: up to the end of the storage, then on from its start.
    float* dest = aOther.data() + aOffset;
    size_t start = Index(read);
    size_t firstRun = std::min(count, static_cast<size_t>(_maxSize) - start);
    for (size_t i = 0; i < firstRun; ++i)
        dest[i] = _data[start + i].load(std::memory_order_acquire);
    for (size_t i = firstRun; i < count; ++i)
        dest[i] = _data[i - firstRun].load(std::memory_order_acquire);

    uint64_t expected = read;
    if (!_readPos.compare_exchange_strong(expected, read + count, std::memory_order_acq_rel)) {
        // A Reset moved the read position while we copied; the writer may have refilled those
        // slots, so what we copied is not trustworthy. Give silence instead.
        std::fill(dest, dest + count, 0.0f);
        return 0;
    }
    return static_cast<int32_t>(count);
}

bool CircularBuffer::ReadBlock(std::span<float> aBlock) {
    // Wait until more than a whole block is buffered, so a block is never half sound and half
    // gap; until then the device plays silence and the buffered floats wait.
    if (aBlock.empty()) return true;
    if (static_cast<size_t>(Size()) > aBlock.size() &&
        static_cast<size_t>(ReadToArray(aBlock, 0)) == aBlock.size())
        return true;
    std::fill(aBlock.begin(), aBlock.end(), 0.0f);
    _silentBlocks.fetch_add(1, std::memory_order_relaxed);
    return false;
}

int32_t CircularBuffer::Size() const {
    // Read position first: every write position read after it is at least as far along.
    const uint64_t read = _readPos.load(std::memory_order_acquire);
    const uint64_t write = _writePos.load(std::memory_order_acquire);
    return write > read ? static_cast<int32_t>(write - read) : 0;
}

void CircularBuffer::Skip() {
    const uint64_t write = _writePos.load(std::memory_order_acquire);
    uint64_t read = _readPos.load(std::memory_order_acquire);
    // Only ever forward: a reader that committed past this write position keeps its place.
    while (read < write && !_readPos.compare_exchange_weak(read, write, std::memory_order_acq_rel)) {
    }
}

void CircularBuffer::Reset() {
    Skip();
}

} // namespace octopad
