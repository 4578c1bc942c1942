// Little-endian byte sink for snapshot records.
#include "emulator/snapshot/RecordWriter.h"

namespace octopad {

void RecordWriter::writeInt32(int32_t v) {
    writeUInt32(static_cast<uint32_t>(v));
}

void RecordWriter::writeUInt32(uint32_t v) {
    putUInt32(extend(4), v);
}

void RecordWriter::writeUInt16(uint16_t v) {
    putUInt16(extend(2), v);
}

uint8_t* RecordWriter::extend(size_t aCount) {
    // The old length is noted first and the pointer taken after the resize, because growing may
    // move the storage and invalidate pointers that extend returned earlier.
    const size_t at = _bytes.size();
    _bytes.resize(at + aCount);
    return _bytes.data() + at;
}

} // namespace octopad
