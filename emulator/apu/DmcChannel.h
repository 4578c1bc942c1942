// The delta modulation channel of the sound unit ($4010-$4013, and bit 4 of $4015): plays 1-bit
// delta samples fetched byte by byte from cartridge memory, and can raise an interrupt at the end
// of a sample. Its level `sample` (0 to 127) can also be set directly through $4011.
//
// As on the console it has three parts: the output unit (the 8-bit shifter `data`, its bit count
// `dmaCounter` and the silence flag, !hasSample) clocked by the rate timer; a one-byte sample
// buffer; and the reader (playAddress, playLengthCounter bytes left). When the buffer is empty
// and bytes remain, the reader asks the CPU's DMA for the byte (Apu::dmcRequestFetch; the CPU
// halts for it and hands it back through fetchDone); a byte that empties the sample restarts it
// (loop) or raises the interrupt. Each time the shifter runs out it takes the buffer (or falls
// silent for 8 bits when the buffer is empty).
#pragma once

#include "emulator/snapshot/Serializable.h"

#include <cstdint>

namespace octopad {

class Apu;

class DmcChannel : public Serializable {
  public:
    static constexpr int32_t MODE_NORMAL = 0; // play once
    static constexpr int32_t MODE_LOOP = 1;   // restart at the end
    static constexpr int32_t MODE_IRQ = 2;    // play once, then raise the interrupt

    explicit DmcChannel(Apu& aOtherPapu);

    void reset();
    void writeReg(int32_t address, int32_t value);
    void setEnabled(bool value) { isEnabled = value; }
    int32_t getLengthStatus() const { return playLengthCounter != 0 ? 1 : 0; }
    bool getIrqStatus() const { return irqGenerated; }
    void clockDmc();
    // The byte that the DMA fetched for the buffer.
    void fetchDone(int32_t value);
    // Asks for the next byte when the buffer is empty and bytes remain (`delay`: CPU cycles from
    // now before the DMA may halt the CPU).
    void requestFetch(int32_t delay);
    static constexpr int32_t LOAD_FETCH_DELAY = 3;   // a $4015 start with the buffer empty
    static constexpr int32_t RELOAD_FETCH_DELAY = 0; // the shifter took the buffer

    // Output bits for the n CPU cycles of one Apu call (only while enabled), adding the level
    // of each of the n cycles to `levelSum`. A bit falls on the cycle on which `shiftCounter`
    // (eighths, 8 fewer per cycle) reaches 0 or less, and that cycle already has the new level.
    // Summed cycle by cycle here, the bits within a byte need no event of Apu: only the bit
    // that ends a byte (a fetch, a stall, maybe the interrupt) does, see cyclesToByteEnd.
    void clockTimer(int32_t n, int32_t& levelSum) {
        if (shiftCounter > n << 3 || dmaFrequency <= 0) { // no bit among the n cycles (most calls)
            shiftCounter -= n << 3;
            levelSum += sample * n;
            return;
        }
        int32_t done = 0; // cycles summed
        while (shiftCounter <= n << 3) {
            const int32_t at = shiftCounter > 0 ? (shiftCounter + 7) >> 3 : 1; // cycle of the bit
            levelSum += sample * (at - 1 - done);
            done = at - 1;
            shiftCounter += dmaFrequency;
            clockDmc();
        }
        levelSum += sample * (n - done);
        shiftCounter -= n << 3;
    }
    // CPU cycles from now to the bit that ends the current byte (rounded up).
    int32_t cyclesToByteEnd() const {
        const int32_t bits = dmaCounter > 1 ? dmaCounter : 1;
        return (shiftCounter + (bits - 1) * dmaFrequency + 7) >> 3;
    }

    std::optional<std::vector<uint8_t>> ToBytes() override;
    bool FromBytes(std::span<const uint8_t> aData) override;

    Apu* apu; // a pointer, so that a staged copy can be assigned back on restore
    bool isEnabled = false;
    bool hasSample = false;
    bool irqGenerated = false;
    int32_t playMode = MODE_NORMAL;
    int32_t dmaFrequency = 0; // eighths of a CPU cycle per output bit
    int32_t dmaCounter = 0;   // bits left in the current byte
    int32_t deltaCounter = 0; // upper 6 bits of the level
    int32_t playStartAddress = 0;
    int32_t playAddress = 0;
    int32_t playLength = 0;
    int32_t playLengthCounter = 0; // bytes still to fetch
    int32_t shiftCounter = 0;      // eighths of a CPU cycle to the next output bit
    int32_t reg4012 = 0;
    int32_t reg4013 = 0;
    int32_t sample = 0; // level 0..127
    int32_t dacLsb = 0;
    int32_t data = 0; // the byte being shifted out, lowest bit first
    // The one-byte sample buffer and the reader's fetch (the snapshot's sound timing array).
    int32_t sampleBuffer = 0;
    bool sampleBufferFull = false;
    bool fetchPending = false; // the CPU's DMA has the request

  private:
    void setIrq(bool value);
    template <class Self, class F> static void record(Self& self, F&& f);
    void sanitize();
};

} // namespace octopad
