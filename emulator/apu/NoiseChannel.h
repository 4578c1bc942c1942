// The noise channel of the sound unit ($400C-$400F): a period timer clocking a 15-bit
// linear-feedback shift register in a long (32767-step) or short (93-step) mode, with a volume
// envelope and a length counter. Its level can change many times within one output
// sample, so the channel keeps its own running sum (accValue, accCount) for Apu to average.
#pragma once

#include "emulator/apu/Envelope.h"
#include "emulator/snapshot/Serializable.h"

#include <cstdint>

namespace octopad {

class Apu;

class NoiseChannel : public Serializable {
  public:
    explicit NoiseChannel(Apu& aOtherPapu);

    void reset();
    void writeReg(int32_t address, int32_t value);
    void setEnabled(bool value);
    int32_t getLengthStatus() const { return (lengthCounter != 0 && isEnabled) ? 1 : 0; }
    void clockLengthCounter();
    void clockEnvDecay();
    void updateSampleValue() {
        if (isEnabled && lengthCounter > 0) sampleValue = envelope.volume * randomBit;
    }

    // The timer step for the n CPU cycles of one Apu call. Calls in which the timer does not
    // expire take one addition; otherwise the call is walked from shift to shift. While no period
    // has been set (0, before the first $400E write) the count is held, so no deficit builds up.
    void clockTimer(int32_t n) {
        if (progTimerMax <= 0 || progTimerCount - n > 0) {
            if (progTimerMax > 0) progTimerCount -= n;
            accValue += sampleValue * n;
            accCount += n;
            return;
        }
        walk(n);
    }

    // Silent with nothing summed: every output pair then gets a noise level of 0, however the
    // cycles are split, so Apu may clock such a channel in one go (advanceQuiet) after making
    // the pairs, as long as nothing changes its level in between.
    bool quiet() const {
        return sampleValue == 0 && accValue == 0 && !(isEnabled && lengthCounter > 0 && envelope.volume > 0);
    }
    // n cycles of a quiet channel: the timer and register only (the sums stay as the pairs left
    // them: nothing for a level of 0).
    void advanceQuiet(int32_t n);

    std::optional<std::vector<uint8_t>> ToBytes() override;
    bool FromBytes(std::span<const uint8_t> aData) override;

    Apu* apu; // a pointer, so that a staged copy can be assigned back on restore
    bool isEnabled = false;
    bool lengthCounterEnable = false;
    bool shiftNow = false;
    int32_t lengthCounter = 0;
    int32_t progTimerCount = 0; // CPU cycles to the next shift
    int32_t progTimerMax = 0;   // shift period in CPU cycles
    int32_t shiftReg = 1;
    int32_t randomBit = 0;   // 1 while the newest register bit is 0 (the channel sounds)
    int32_t randomMode = 0;  // 0 long sequence, 1 short sequence
    int32_t sampleValue = 0; // output level 0..15
    int32_t accValue = 0;    // sampleValue summed over accCount CPU cycles
    int32_t accCount = 1;
    int32_t tmp = 0; // feedback bit of the last shift, 0 or 0x8000
    Envelope envelope;

  private:
    // The shifts of a call of n cycles in which the timer expires at least once. Each shift
    // falls on the cycle on which the count reaches 0, and that cycle already has the new level.
    // The new bit 0 of the register is bit 14 XOR bit 13 (long mode) or bit 8 (short mode) of
    // the old one; the channel sounds while it is 0. The register's bits are random, so the
    // loop computes the level without a branch on them.
    inline void walk(int32_t n);
    // The same while the channel is silent: every new level is 0, so the register advances by
    // whole runs of shifts. The bits that the next (15 - tap) shifts bring in are in it already
    // (shift j brings in bit 15 - j XOR bit 15 - tap - j), so s shifts append bits 14 - tap down
    // to 15 - tap - s of reg ^ (reg >> tap) in one go.
    void walkSilent(int32_t n);
    void shiftSilently(int32_t n); // the register and count of walkSilent, without the sums

    template <class Self, class F> static void record(Self& self, F&& f);
    void sanitize();
};

inline void NoiseChannel::walk(int32_t n) {
    const int32_t level = (isEnabled && lengthCounter > 0) ? envelope.volume : 0;
    if (level == 0) {
        walkSilent(n);
        return;
    }
    const uint32_t tap = randomMode == 0 ? 1 : 6;
    uint32_t reg = static_cast<uint32_t>(shiftReg);
    uint32_t feedback = 0;
    int32_t value = sampleValue;
    int32_t sum = accValue;
    accCount += n;
    // k: cycles up to and including the next shift (a count already at 0 or below shifts on
    // the first cycle).
    int32_t k = progTimerCount > 0 ? progTimerCount : 1;
    int32_t count = progTimerCount - k + progTimerMax; // the count after the first shift
    for (;;) {
        sum += value * (k - 1);
        const uint32_t shifted = reg << 1;
        feedback = ((shifted ^ (shifted << tap)) >> 15) & 1;
        reg = shifted | feedback;
        value = level & static_cast<int32_t>(feedback - 1); // level while the new bit is 0
        sum += value;
        n -= k;
        if (count - n > 0) break;
        k = count > 0 ? count : 1;
        count += progTimerMax - k;
    }
    progTimerCount = count - n;
    accValue = sum + value * n;
    shiftReg = static_cast<int32_t>(reg);
    tmp = static_cast<int32_t>(feedback << 15);
    randomBit = static_cast<int32_t>(feedback ^ 1);
    sampleValue = value;
}

} // namespace octopad
