// Nintendo MMC1 (iNES mapper 1: SxROM boards). A 5-bit serial shift register fed one bit per
// write at $8000-$FFFF; the fifth write's address picks control, pattern 0, pattern 1 or program.
// Banks are recomputed from the four registers on every completed write, as the board does.
// A write on the cycle right after another (the second write of a read-modify-write
// instruction) is ignored, as the board does. Left out: PRG RAM disable.
#pragma once

#include "emulator/mappers/Mapper.h"

namespace octopad {

class Mmc1 : public Mapper {
  public:
    explicit Mmc1(NES& aNes);

    void reset() override;
    void write(int32_t address, int32_t value) override;
    void loadROM() override;
    void checkROM(const Cartridge& aRom) const override;
    void writeRegisters(RecordWriter& aStream) const override;
    void readRegisters(RecordReader& aStream) override;
    std::span<uint8_t> stateOutsideRegisters() override {
        return {reinterpret_cast<uint8_t*>(&lastWriteCycle), sizeof lastWriteCycle};
    }

    static int32_t getRegNumber(int32_t address);
    void setReg(int32_t reg, int32_t value);

    int32_t regBuffer = 0;          // bits collected so far, bit k = k-th written bit
    int32_t regBufferCounter = 0;   // bits collected, 0-4
    int32_t mirroring = 0;          // control bits 0-1
    int32_t oneScreenMirroring = 0; // unused (kept for the field layout)
    int32_t prgSwitchingArea = 1;   // control bit 2: 1 = switchable 16 KiB bank at $8000
    int32_t prgSwitchingSize = 1;   // control bit 3: 1 = 16 KiB program banks, 0 = 32 KiB
    int32_t vromSwitchingSize = 0;  // control bit 4: 1 = two 4 KiB pattern banks, 0 = one 8 KiB
    int32_t romSelectionReg0 = 0;   // bit 4 of the last pattern 0 value
    int32_t romSelectionReg1 = 0;   // bit 4 of the last pattern 1 value
    int32_t romBankSelect = 0;      // unused (kept for the field layout)
    // The last completed values of the three bank registers (5 bits each): the board's banks
    // follow from these and the control bits at any moment.
    int32_t lastChrValue0 = 0;
    int32_t lastChrValue1 = 0;
    int32_t lastPrgValue = 0;
    // The CPU cycle of the last write to $8000-$FFFF, for the back-to-back rule (host-side: a
    // snapshot is taken between instructions, never between the two writes of one).
    int64_t lastWriteCycle = -2;

  private:
    int32_t prgWindowBase() const; // first 16 KiB bank of the selected program window
    int32_t prgWindowSize() const;
    void applyPrgBanks();
    void applyChrBanks();
};

} // namespace octopad
