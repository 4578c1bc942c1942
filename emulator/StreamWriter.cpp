// Little-endian byte sink for snapshot records.
#include "emulator/StreamWriter.h"

namespace octopad {

void StreamWriter::writeInt32(int32_t v) {
    writeUInt32(static_cast<uint32_t>(v));
}

void StreamWriter::writeUInt32(uint32_t v) {
    _bytes.push_back(static_cast<uint8_t>(v));
    _bytes.push_back(static_cast<uint8_t>(v >> 8));
    _bytes.push_back(static_cast<uint8_t>(v >> 16));
    _bytes.push_back(static_cast<uint8_t>(v >> 24));
}

void StreamWriter::writeUInt16(uint16_t v) {
    _bytes.push_back(static_cast<uint8_t>(v));
    _bytes.push_back(static_cast<uint8_t>(v >> 8));
}

} // namespace octopad
