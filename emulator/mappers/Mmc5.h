// Nintendo MMC5 (iNES mapper 5), a small subset: the last 8 KiB program page in all four
// program slots, the first pattern banks, the configuration registers recorded in fields, and
// one 8 KiB page of work RAM at $6000-$7FFF that takes writes only while $5102 = 2 and $5103 = 1.
// The scanline interrupt: the board finds each picture line's start in the PPU's fetches; the
// first line of a frame sets the in-frame flag and the line count to 0, every later one counts,
// and the count reaching $5203 sets the pending flag (an interrupt while $5204 bit 7 is set).
// $5204 reads pending (bit 7) and in-frame (bit 6) and clears pending; in-frame falls when the
// PPU stops fetching. Left out: program and pattern bank switching, work RAM paging, extended
// RAM, split screen, the multiplier result.
#pragma once

#include "emulator/mappers/Mapper.h"

#include <array>

namespace octopad {

class Mmc5 : public Mapper {
  public:
    explicit Mmc5(NES& aNes);

    void write(int32_t address, int32_t value) override;
    void loadROM() override;
    void checkROM(const Cartridge& aRom) const override;
    void writeRegisters(RecordWriter& aStream) const override;
    void readRegisters(RecordReader& aStream) override;
    int32_t load(int32_t address) override;
    int32_t eventsToIrq() const override;
    void lineDetected() override;
    void readsStopped() override;

    int32_t prg_size = 0;                             // $5100 & 3
    int32_t chr_size = 0;                             // $5101 & 3
    int32_t sram_we_a = 0;                            // $5102 & 3
    int32_t sram_we_b = 0;                            // $5103 & 3
    int32_t graphic_mode = 0;                         // $5104 & 3
    int32_t nametable_mode = 0;                       // $5105
    std::array<int32_t, 4> nametable_type{};          // the four 2-bit quadrant fields of $5105
    int32_t fill_chr = 0;                             // $5106
    int32_t fill_pal = 0;                             // $5107 & 3
    int32_t chr_mode = 0;                             // 0 after $5120-$5127, 1 after $5128-$512B
    int32_t split_control = 0;                        // $5200
    int32_t split_scroll = 0;                         // $5201
    std::array<std::array<int32_t, 8>, 2> chr_page{}; // $5120-$5127 (row 0), $5128-$512B (row 1)
    int32_t irq_line = 0;                             // $5203
    int32_t split_page = 0;                           // $5202 & $3F
    int32_t mult_a = 0;                               // $5205
    int32_t mult_b = 0;                               // $5206
    int32_t irq_status = 0;                           // $5204 read: bit 7 pending, bit 6 in frame
    int32_t irq_counter = 0;                          // lines counted since in-frame was set
    int32_t irq_enable = 0;                           // $5204
};

} // namespace octopad
