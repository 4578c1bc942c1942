// Little-endian byte sink for snapshot records (an in-memory output buffer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace octopad {

class RecordWriter {
  public:
    void writeByte(uint8_t b) { _bytes.push_back(b); }
    void writeBytes(std::span<const uint8_t> data) { _bytes.insert(_bytes.end(), data.begin(), data.end()); }
    void writeInt32(int32_t v);
    void writeUInt32(uint32_t v);
    void writeUInt16(uint16_t v);

    // Appends aCount bytes (zero) and returns where they start, for writers that fill whole arrays
    // at once; valid until the next write.
    uint8_t* extend(size_t aCount);
    static void putUInt32(uint8_t* aAt, uint32_t v) {
        aAt[0] = static_cast<uint8_t>(v);
        aAt[1] = static_cast<uint8_t>(v >> 8);
        aAt[2] = static_cast<uint8_t>(v >> 16);
        aAt[3] = static_cast<uint8_t>(v >> 24);
    }
    static void putUInt16(uint8_t* aAt, uint16_t v) {
        aAt[0] = static_cast<uint8_t>(v);
        aAt[1] = static_cast<uint8_t>(v >> 8);
    }

    const std::vector<uint8_t>& bytes() const { return _bytes; }
    void clear() { _bytes.clear(); } // empty again, keeping the storage
    std::vector<uint8_t> take() { return std::move(_bytes); }

  private:
    std::vector<uint8_t> _bytes;
};

} // namespace octopad
