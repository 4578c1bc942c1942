// Nintendo MMC3 (iNES mapper 4: TxROM boards). Eight bank registers R0-R7 behind a
// command/data pair, two bank modes, mirroring, and the scanline counter that raises the IRQ.
// Registers repeat through their ranges (address & $E001). The counter is clocked by rises of
// the PPU's pattern address line A12 that follow at least A12_FILTER_DOTS dots of A12 low (the
// chip's filter: the quick toggles between fetches inside a line do not count), as the PPU
// reports them: once per rendered line at the dot where the sprite or background fetches first
// reach $1000, and on $2006 and $2007 accesses that move bit 12 of the address while rendering
// is off. The counter follows the Sharp chip (a reload to 0 raises the interrupt). Left out:
// PRG RAM protect ($A001), MMC6 and the older chip's counter.
#pragma once

#include "emulator/mappers/Mapper.h"

#include <array>

namespace octopad {

class Mmc3 : public Mapper {
  public:
    static constexpr int32_t CMD_SEL_2_1K_VROM_0000 = 0;
    static constexpr int32_t CMD_SEL_2_1K_VROM_0800 = 1;
    static constexpr int32_t CMD_SEL_1K_VROM_1000 = 2;
    static constexpr int32_t CMD_SEL_1K_VROM_1400 = 3;
    static constexpr int32_t CMD_SEL_1K_VROM_1800 = 4;
    static constexpr int32_t CMD_SEL_1K_VROM_1C00 = 5;
    static constexpr int32_t CMD_SEL_ROM_PAGE1 = 6;
    static constexpr int32_t CMD_SEL_ROM_PAGE2 = 7;

    explicit Mmc3(NES& aNes);

    void write(int32_t address, int32_t value) override;
    void loadROM() override;
    void checkROM(const Cartridge& aRom) const override;
    void clockIrqCounter() override;
    int32_t eventsToIrq() const override;
    // About three CPU cycles (three M2 falls): more than the 9 dots between the last pattern fetch
    // of one line (336) and the first of the next (dot 5).
    static constexpr int32_t A12_FILTER_DOTS = 10;
    void writeRegisters(RecordWriter& aStream) const override;
    void readRegisters(RecordReader& aStream) override;

    void executeCommand(int32_t cmd, int32_t arg);

    int32_t command = 0;            // command number of the last $8000 write, 0-7
    int32_t prgAddressSelect = 0;   // $8000 bit 6: 1 = R6 at $C000 and the fixed page at $8000
    int32_t chrAddressSelect = 0;   // $8000 bit 7: 1 = the 2 KiB pages at $1000
    int32_t pageNumber = 0;         // unused (kept for the field layout)
    int32_t irqCounter = 0;         // scanline counter
    int32_t irqLatchValue = 0;      // reload value ($C000)
    int32_t irqEnable = 0;          // 1 = the counter's interrupt is enabled ($E001)
    bool irqReload = false;         // $C001 was written: reload at the next clock
    bool prgAddressChanged = false; // unused now that bank mode changes apply at once
    // R0-R7 as last written: 2 KiB pattern pages (R0, R1, in 1 KiB units, bit 0 ignored),
    // 1 KiB pattern pages (R2-R5), 8 KiB program pages (R6, R7).
    std::array<int32_t, 8> bankRegs{0, 2, 4, 5, 6, 7, 0, 1};

  private:
    void applyPrgBanks();
    void applyChrBanks();
    void applyChrBank(int32_t reg);
};

} // namespace octopad
