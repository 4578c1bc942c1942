// Little-endian byte sink for snapshot records (an in-memory output buffer).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace octopad {

class StreamWriter {
  public:
    void writeByte(uint8_t b) { _bytes.push_back(b); }
    void writeBytes(std::span<const uint8_t> data) { _bytes.insert(_bytes.end(), data.begin(), data.end()); }
    void writeInt32(int32_t v);
    void writeUInt32(uint32_t v);
    void writeUInt16(uint16_t v);

    const std::vector<uint8_t>& bytes() const { return _bytes; }
    std::vector<uint8_t> take() { return std::move(_bytes); }

  private:
    std::vector<uint8_t> _bytes;
};

} // namespace octopad
