// The colour table and the emphasis bits.
#include "emulator/ppu/Palette.h"

#include "emulator/snapshot/RecordCodec.h"

#include <cmath>

namespace octopad {

namespace {
// The built-in NTSC colours, 8 per row; written with blue in the high byte, red in the low byte.
constexpr std::array<int32_t, 64> NTSC = {
    0x525252, 0xB40000, 0xA00000, 0xB1003D, 0x740069, 0x00005B, 0x00005F, 0x001840, // 0x00
    0x002F10, 0x084A08, 0x006700, 0x124200, 0x6D2800, 0x000000, 0x000000, 0x000000, // 0x08
    0xC4D5E7, 0xFF4000, 0xDC0E22, 0xFF476B, 0xD7009F, 0x680AD7, 0x0019BC, 0x0054B1, // 0x10
    0x006A5B, 0x008C03, 0x00AB00, 0x2C8800, 0xA47200, 0x000000, 0x000000, 0x000000, // 0x18
    0xF8F8F8, 0xFFAB3C, 0xFF7981, 0xFF5BC5, 0xFF48F2, 0xDF49FF, 0x476DFF, 0x00B4F7, // 0x20
    0x00E0FF, 0x00E375, 0x03F42B, 0x78B82E, 0xE5E218, 0x787878, 0x000000, 0x000000, // 0x28
    0xFFFFFF, 0xFFF2BE, 0xF8B8B8, 0xF8B8D8, 0xFFB6FF, 0xFFC3FF, 0xC7D1FF, 0x9ADAFF, // 0x30
    0x88EDF8, 0x83FFDD, 0xB8F8B8, 0xF5F8AC, 0xFFFFB0, 0xF8D8F8, 0x000000, 0x000000, // 0x38
};
} // namespace

Palette::Palette() : emphTable(8) {}

void Palette::loadNTSCPalette() {
    curTable = NTSC;
    makeTables();
    setEmphasis(0);
}

void Palette::makeTables() {
    // The NTSC console's emphasis: $2001 bit 5 (e & 1) emphasises red by darkening green and
    // blue, bit 6 (e & 2) green by darkening red and blue, bit 7 (e & 4) blue by darkening red
    // and green. Red is bits 0-7 of a colour, green 8-15, blue 16-23.
    for (int32_t e = 0; e < 8; ++e) {
        const double fBlue = (e & 3) != 0 ? 0.75 : 1.0;
        const double fGreen = (e & 5) != 0 ? 0.75 : 1.0;
        const double fRed = (e & 6) != 0 ? 0.75 : 1.0;
        std::vector<int32_t>& row = emphTable[e];
        row.assign(64, 0);
        for (int32_t n = 0; n < 64; ++n) {
            const int32_t col = curTable[n];
            const auto hi = static_cast<int32_t>(std::floor(((col >> 16) & 0xFF) * fBlue));
            const auto mid = static_cast<int32_t>(std::floor(((col >> 8) & 0xFF) * fGreen));
            const auto lo = static_cast<int32_t>(std::floor((col & 0xFF) * fRed));
            row[n] = (hi << 16) | (mid << 8) | lo;
        }
    }
}

void Palette::setEmphasis(int32_t emph) {
    emph &= 7;
    if (emph == currentEmph) return;
    currentEmph = emph;
    const std::vector<int32_t>& row = emphTable[emph];
    if (row.size() != curTable.size()) return; // no tables built yet
    std::copy(row.begin(), row.end(), curTable.begin());
}

std::optional<std::vector<uint8_t>> Palette::ToBytes() {
    return RecordCodec::WriteRecord([&](RecordWriter& w) {
        RecordCodec::Write(w, std::span<const int32_t>(curTable));
        RecordCodec::Write(w, emphTable);
        RecordCodec::Write(w, currentEmph);
    });
}

bool Palette::FromBytes(std::span<const uint8_t> aData) {
    // Read into a copy; take it only when the whole record was read and every value is a colour.
    Palette t = *this;
    for (auto& row : t.emphTable)
        row.assign(64, 0);
    bool ok = RecordCodec::ReadRecord(aData, [&](RecordReader& r) {
        RecordCodec::Read(r, std::span<int32_t>(t.curTable));
        RecordCodec::Read(r, t.emphTable);
        RecordCodec::Read(r, t.currentEmph);
        if (t.currentEmph < 0 || t.currentEmph > 7) throw RecordError("PPU: emphasis out of range");
    });
    if (!ok) return false;
    for (auto& v : t.curTable)
        v &= 0xFFFFFF;
    for (auto& row : t.emphTable)
        for (auto& v : row)
            v &= 0xFFFFFF;
    *this = std::move(t);
    return true;
}

} // namespace octopad
