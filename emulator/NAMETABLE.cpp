// Name tables and the expansion of attribute bytes.
#include "emulator/NAMETABLE.h"

#include "emulator/StreamUtils.h"

namespace octopad {

NAMETABLE::NAMETABLE(int32_t aWidth, int32_t aHeight, std::string aName)
    : width(aWidth), height(aHeight), name(std::move(aName)),
      tile(static_cast<size_t>(aWidth) * aHeight, 0), attrib(static_cast<size_t>(aWidth) * aHeight, 0) {}

void NAMETABLE::writeAttrib(int32_t index, int32_t value) {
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

std::optional<std::vector<uint8_t>> NAMETABLE::ToBytes() {
    return StreamUtils::WriteRecord([&](StreamWriter& w) {
        StreamUtils::Write(w, width);
        StreamUtils::Write(w, height);
        StreamUtils::Write(w, name);
        StreamUtils::Write(w, std::span<const int32_t>(tile));
        StreamUtils::Write(w, std::span<const int32_t>(attrib));
    });
}

bool NAMETABLE::FromBytes(std::span<const uint8_t> aData) {
    // Read into a copy and take it only when it is whole: the arrays keep their sizes, and the
    // shape must be the one the arrays have, so every index the renderer computes stays inside.
    NAMETABLE t = *this;
    bool ok = StreamUtils::ReadRecord(aData, [&](StreamReader& r) {
        StreamUtils::Read(r, t.width);
        StreamUtils::Read(r, t.height);
        t.name = StreamUtils::ReadString(r);
        StreamUtils::Read(r, std::span<int32_t>(t.tile));
        StreamUtils::Read(r, std::span<int32_t>(t.attrib));
        if (t.width != width || t.height != height) throw StreamError("PPU: name table shape differs");
        for (const int32_t v : t.tile)
            if (v < 0 || v > 0xFF) throw StreamError("PPU: name table tile out of range");
        for (const int32_t v : t.attrib)
            if ((v & ~12) != 0) throw StreamError("PPU: name table attribute out of range");
    });
    if (!ok) return false;
    *this = std::move(t);
    return true;
}

} // namespace octopad
