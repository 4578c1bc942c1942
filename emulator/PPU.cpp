// The picture processing unit (minimal form).
#include "emulator/PPU.h"

#include "emulator/NES.h"
#include "emulator/StreamUtils.h"

namespace octopad {

PPU::PPU(NES& aNes) : nes(aNes), vramMem(0x8000, 0) { reset(); }

PPU::~PPU() = default;

void PPU::reset() {
    std::fill(vramMem.begin(), vramMem.end(), 0);
    spriteMem.fill(0);
    ownTiles.clear();
    for (size_t i = 0; i < ptTile.size(); ++i) {
        ownTiles.push_back(std::make_unique<TILE>());
        ptTile[i] = ownTiles.back().get();
    }
}

void PPU::setMirroring(int32_t) {}
void PPU::updateControlReg1(int32_t) {}
void PPU::updateControlReg2(int32_t) {}
void PPU::writeSRAMAddress(int32_t) {}
void PPU::sramWrite(int32_t) {}
void PPU::scrollWrite(int32_t) {}
void PPU::writeVRAMAddress(int32_t) {}
void PPU::vramWrite(int32_t) {}
void PPU::sramDMA(int32_t) {}
int32_t PPU::readStatusRegister() { return 0; }
int32_t PPU::sramLoad() { return 0; }
int32_t PPU::vramLoad() { return 0; }
bool PPU::isPixelWhite(int32_t, int32_t) { return false; }
void PPU::triggerRendering() {}

std::optional<std::vector<uint8_t>> PPU::ToBytes() {
    return StreamUtils::WriteRecord([&](StreamWriter& w) {
        StreamUtils::Write(w, std::span<const int32_t>(vramMem));
        StreamUtils::Write(w, std::span<const int32_t>(spriteMem));
        StreamUtils::WriteArray(w, std::span<TILE*>(ptTile));
    });
}

bool PPU::FromBytes(std::span<const uint8_t> aData) {
    return StreamUtils::ReadRecord(aData, [&](StreamReader& r) {
        StreamUtils::Read(r, std::span<int32_t>(vramMem));
        StreamUtils::Read(r, std::span<int32_t>(spriteMem));
        if (!StreamUtils::ReadArray(r, std::span<TILE*>(ptTile))) throw StreamError("TEMO: wrong size array - tile!");
    });
}

} // namespace octopad
