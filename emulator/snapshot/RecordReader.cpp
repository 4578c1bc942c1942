// Little-endian reader over a snapshot record.
#include "emulator/snapshot/RecordReader.h"

namespace octopad {

void RecordReader::need(size_t n) const {
    // n is compared with what remains rather than added to _pos, so a huge n cannot wrap round and
    // pass.
    if (n > remaining()) throw RecordError("TEMO: unexpected end of data!");
}

uint8_t RecordReader::readByte() {
    need(1);
    return _data[_pos++];
}

uint32_t RecordReader::readUInt32() {
    need(4);
    uint32_t v = static_cast<uint32_t>(_data[_pos]) | (static_cast<uint32_t>(_data[_pos + 1]) << 8) |
                 (static_cast<uint32_t>(_data[_pos + 2]) << 16) |
                 (static_cast<uint32_t>(_data[_pos + 3]) << 24);
    _pos += 4;
    return v;
}

int32_t RecordReader::readInt32() {
    return static_cast<int32_t>(readUInt32());
}

uint16_t RecordReader::readUInt16() {
    need(2);
    uint16_t v = static_cast<uint16_t>(_data[_pos] | (_data[_pos + 1] << 8));
    _pos += 2;
    return v;
}

std::span<const uint8_t> RecordReader::readBytes(size_t n) {
    // The position moves only after this check, so a failed read leaves it in place; n = 0 gives
    // an empty span, even at the end.
    need(n);
    auto s = _data.subspan(_pos, n);
    _pos += n;
    return s;
}

} // namespace octopad
