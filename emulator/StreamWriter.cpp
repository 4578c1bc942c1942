// Little-endian byte sink for snapshot records.
#include "emulator/StreamWriter.h"

namespace octopad {

// Appends fixed-width integers to a byte vector, each through extend, which makes the room first.
void StreamWriter::writeInt32(int32_t v) {
    writeUInt32(static_cast<uint32_t>(v));
}

void StreamWriter::writeUInt32(uint32_t v) {
    putUInt32(extend(4), v);
}

void StreamWriter::writeUInt16(uint16_t v) {
    putUInt16(extend(2), v);
}

uint8_t* StreamWriter::extend(size_t aCount) {
    const size_t at = _bytes.size();
    _bytes.resize(at + aCount);
    // Valid only until _bytes grows again, so callers fill it at once.
    return _bytes.data() + at;
}

} // namespace octopad
