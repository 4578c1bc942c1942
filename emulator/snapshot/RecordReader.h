// Little-endian reader over a snapshot record. Every read checks the bytes that remain first and
// raises RecordError instead of reading past the end, so damaged data can never overrun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace octopad {

// A snapshot record that cannot be read: a validation message ("TEMO: ...") or the data ending early.
class RecordError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class RecordReader {
  public:
    explicit RecordReader(std::span<const uint8_t> data) : _data(data) {}

    size_t remaining() const { return _data.size() - _pos; }
    bool atEnd() const { return _pos >= _data.size(); }

    uint8_t readByte();
    int32_t readInt32();
    uint32_t readUInt32();
    uint16_t readUInt16();
    // The next n bytes, without copying; fails when fewer remain.
    std::span<const uint8_t> readBytes(size_t n);

  private:
    void need(size_t n) const;

    std::span<const uint8_t> _data;
    size_t _pos = 0;
};

} // namespace octopad
