// The value encodings of snapshot records.
#include "emulator/snapshot/RecordCodec.h"

#include <cstring>
#include <limits>

namespace octopad {

// Counts are stored as signed 32-bit numbers, so larger ones are refused here. Callers pass the
// byte length where the format stores bytes: an int array of 536,870,912 elements (2^31 bytes)
// fails, before its caller has written anything.
int32_t RecordCodec::checkedCount(size_t n) {
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw RecordError("TEMO: array too large!");
    return static_cast<int32_t>(n);
}

void RecordCodec::Write(RecordWriter& aStream, const std::string& aData) {
    // Byte count as a variable-length number: 7 bits per byte, lowest group first.
    uint32_t n = static_cast<uint32_t>(checkedCount(aData.size()));
    // A set top bit says that more groups follow; the last group goes out below without it. For
    // 300 (0x12C) the loop writes 0xAC and leaves 2, so the bytes are AC 02. An empty string is
    // the single byte 0.
    while (n >= 0x80) {
        aStream.writeByte(static_cast<uint8_t>(n | 0x80));
        n >>= 7;
    }
    aStream.writeByte(static_cast<uint8_t>(n));
    aStream.writeBytes(std::span(reinterpret_cast<const uint8_t*>(aData.data()), aData.size()));
}

void RecordCodec::Write(RecordWriter& aStream, std::span<const uint8_t> aData) {
    aStream.writeInt32(checkedCount(aData.size()));
    aStream.writeBytes(aData);
}

// The number in front counts bytes, not elements: three values store 12, then 12 bytes. The space
// is added once and filled through out, which stays valid because nothing else is written
// meanwhile.
void RecordCodec::Write(RecordWriter& aStream, std::span<const int32_t> aData) {
    aStream.writeInt32(checkedCount(aData.size() * 4));
    uint8_t* out = aStream.extend(aData.size() * 4);
    for (int32_t v : aData) {
        RecordWriter::putUInt32(out, static_cast<uint32_t>(v));
        out += 4;
    }
}

void RecordCodec::Write(RecordWriter& aStream, std::span<const uint32_t> aData) {
    aStream.writeInt32(checkedCount(aData.size() * 4));
    uint8_t* out = aStream.extend(aData.size() * 4);
    for (uint32_t v : aData) {
        RecordWriter::putUInt32(out, v);
        out += 4;
    }
}

void RecordCodec::Write(RecordWriter& aStream, std::span<const uint16_t> aData) {
    aStream.writeInt32(checkedCount(aData.size() * 2));
    uint8_t* out = aStream.extend(aData.size() * 2);
    for (uint16_t v : aData) {
        RecordWriter::putUInt16(out, v);
        out += 2;
    }
}

void RecordCodec::Write(RecordWriter& aStream, std::span<const bool> aData) {
    aStream.writeInt32(checkedCount(aData.size()));
    for (bool v : aData)
        aStream.writeByte(v ? 1 : 0);
}

// The outer number counts rows, while each row carries its own byte count, so rows may differ in
// length: {{1, 2}, {3}} becomes 2, then 8, 1, 2, then 4, 3.
void RecordCodec::Write(RecordWriter& aStream, const std::vector<std::vector<int32_t>>& aData) {
    aStream.writeInt32(checkedCount(aData.size()));
    for (const auto& inner : aData)
        Write(aStream, std::span<const int32_t>(inner));
}

// The object builds its whole record in a buffer of its own, which is then copied in behind its
// length. A failure throws, so an enclosing WriteRecord gives no record rather than one with a
// gap.
void RecordCodec::Write(RecordWriter& aStream, Serializable* aObject) {
    if (aObject == nullptr) throw RecordError("TEMO: Write of NULL object!");
    auto rec = aObject->ToBytes();
    if (!rec) throw RecordError("TEMO: object gave no record!");
    Write(aStream, std::span<const uint8_t>(*rec));
}

std::string RecordCodec::ReadString(RecordReader& aStream) {
    uint32_t n = 0;
    for (int shift = 0;; shift += 7) {
        // Shifts 0 to 28 allow five bytes, enough for 32 bits; a sixth is refused, which also
        // keeps the shift below the width of n. Bytes AC 02 give 0x2C | (2 << 7) = 300.
        if (shift > 28) throw RecordError("TEMO: bad string length!");
        uint8_t b = aStream.readByte();
        n |= static_cast<uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) break;
    }
    if (n > aStream.remaining()) throw RecordError("TEMO: unexpected end of data!");
    auto bytes = aStream.readBytes(n);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::span<const uint8_t> RecordCodec::ReadByteSpan(RecordReader& aStream) {
    int32_t n = aStream.readInt32();
    if (n < 0) throw RecordError("TEMO: negative array size!");
    return aStream.readBytes(static_cast<size_t>(n)); // checks n against what remains
}

std::vector<uint8_t> RecordCodec::ReadByteArray(RecordReader& aStream) {
    auto s = ReadByteSpan(aStream);
    return std::vector<uint8_t>(s.begin(), s.end());
}

namespace {
// Shared rule of the int, uint and ushort arrays: the byte count must match the target exactly.
std::span<const uint8_t> readElementBytes(RecordReader& aStream, size_t elements, size_t size,
                                          const char* type) {
    // An array of four ints accepts just the count 16. The size and the remaining bytes are both
    // checked before the caller stores an element, so a refused record leaves that array as it
    // was.
    int32_t n = aStream.readInt32();
    if (n < 0 || static_cast<size_t>(n) != elements * size)
        throw RecordError(std::string("TEMO: wrong size array - ") + type + "!");
    return aStream.readBytes(static_cast<size_t>(n));
}
} // namespace

void RecordCodec::Read(RecordReader& aStream, std::span<int32_t> aArray) {
    auto b = readElementBytes(aStream, aArray.size(), 4, "int");
    for (size_t i = 0; i < aArray.size(); ++i) {
        const uint8_t* p = &b[i * 4];
        // The top byte is shifted as unsigned and the sign appears only in the final cast: FE FF
        // FF FF is 0xFFFFFFFE, thus -2.
        aArray[i] =
            static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
    }
}

void RecordCodec::Read(RecordReader& aStream, std::span<uint32_t> aArray) {
    auto b = readElementBytes(aStream, aArray.size(), 4, "uint");
    for (size_t i = 0; i < aArray.size(); ++i) {
        const uint8_t* p = &b[i * 4];
        aArray[i] = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
}

void RecordCodec::Read(RecordReader& aStream, std::span<uint16_t> aArray) {
    auto b = readElementBytes(aStream, aArray.size(), 2, "ushort");
    for (size_t i = 0; i < aArray.size(); ++i)
        aArray[i] = static_cast<uint16_t>(b[i * 2] | (b[i * 2 + 1] << 8));
}

void RecordCodec::Read(RecordReader& aStream, std::span<bool> aArray) {
    int32_t n = aStream.readInt32();
    if (n < 0 || static_cast<size_t>(n) != aArray.size()) throw RecordError("TEMO: wrong size array - bool!");
    auto b = aStream.readBytes(static_cast<size_t>(n));
    for (size_t i = 0; i < aArray.size(); ++i)
        aArray[i] = b[i] != 0;
}

void RecordCodec::Read(RecordReader& aStream, std::vector<std::vector<int32_t>>& aArray) {
    int32_t n = aStream.readInt32();
    if (n < 0 || static_cast<size_t>(n) != aArray.size())
        throw RecordError("TEMO: wrong size array - int 2D!");
    for (auto& inner : aArray)
        Read(aStream, std::span<int32_t>(inner));
}

bool RecordCodec::Read(RecordReader& aStream, Serializable& aObject) {
    // The nested record is consumed whole by its length before the object sees it, so the stream
    // stands at the next field even when FromBytes gives false.
    return aObject.FromBytes(ReadByteSpan(aStream));
}

} // namespace octopad
