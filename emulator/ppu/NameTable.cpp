// Name tables and the expansion of attribute bytes.
#include "emulator/ppu/NameTable.h"

#include "emulator/snapshot/RecordCodec.h"

namespace octopad {

NameTable::NameTable(int32_t aWidth, int32_t aHeight, std::string aName)
    : width(aWidth), height(aHeight), name(std::move(aName)), tile(static_cast<size_t>(aWidth) * aHeight, 0),
      attrib(static_cast<size_t>(aWidth) * aHeight, 0) {}

void NameTable::writeAttrib(int32_t index, int32_t value) {
    // Bits 0-1 cover the top-left 2 x 2 tiles of the block, 2-3 the top-right, 4-5 the
    // bottom-left, 6-7 the bottom-right. Offsets 56-63 reach rows 30 and 31 as well.
    index &= 63;
    const int32_t basex = (index % 8) * 4;
    const int32_t basey = (index / 8) * 4;
    for (int32_t qy = 0; qy < 2; ++qy) {
        for (int32_t qx = 0; qx < 2; ++qx) {
            const int32_t a = (value >> (2 * (2 * qy + qx))) & 3;
            for (int32_t dy = 0; dy < 2; ++dy) {
                const int32_t y = basey + 2 * qy + dy;
                if (y >= height) continue;
                for (int32_t dx = 0; dx < 2; ++dx) {
                    const int32_t x = basex + 2 * qx + dx;
                    if (x < width) attrib[y * width + x] = a << 2;
                }
            }
        }
    }
}

std::optional<std::vector<uint8_t>> NameTable::ToBytes() {
    return RecordCodec::WriteRecord([&](RecordWriter& w) {
        RecordCodec::Write(w, width);
        RecordCodec::Write(w, height);
        RecordCodec::Write(w, name);
        RecordCodec::Write(w, std::span<const int32_t>(tile));
        RecordCodec::Write(w, std::span<const int32_t>(attrib));
    });
}

bool NameTable::FromBytes(std::span<const uint8_t> aData) {
    // Read into a copy and take it only when it is whole: the arrays keep their sizes, and the
    // shape must be the one the arrays have, so every index the renderer computes stays inside.
    NameTable t = *this;
    bool ok = RecordCodec::ReadRecord(aData, [&](RecordReader& r) {
        RecordCodec::Read(r, t.width);
        RecordCodec::Read(r, t.height);
        t.name = RecordCodec::ReadString(r);
        RecordCodec::Read(r, std::span<int32_t>(t.tile));
        RecordCodec::Read(r, std::span<int32_t>(t.attrib));
        if (t.width != width || t.height != height) throw RecordError("PPU: name table shape differs");
        for (const int32_t v : t.tile)
            if (v < 0 || v > 0xFF) throw RecordError("PPU: name table tile out of range");
        for (const int32_t v : t.attrib)
            if ((v & ~12) != 0) throw RecordError("PPU: name table attribute out of range");
    });
    if (!ok) return false;
    *this = std::move(t);
    return true;
}

} // namespace octopad
