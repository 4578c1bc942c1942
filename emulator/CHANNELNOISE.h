// The noise channel of the sound unit ($400C-$400F): a period timer clocking a 15-bit
// linear-feedback shift register in a long (32767-step) or short (93-step) mode, with a constant
// or decaying volume and a length counter. Its level can change many times within one output
// sample, so the channel keeps its own running sum (accValue, accCount) for PAPU to average.
#pragma once

#include "emulator/ISerializable.h"

#include <cstdint>

namespace octopad {

class PAPU;

class CHANNELNOISE : public ISerializable {
  public:
    explicit CHANNELNOISE(PAPU& aOtherPapu);

    void reset();
    void writeReg(int32_t address, int32_t value);
    void setEnabled(bool value);
    int32_t getLengthStatus() const { return (lengthCounter != 0 && isEnabled) ? 1 : 0; }
    void clockLengthCounter();
    void clockEnvDecay();
    void updateSampleValue() {
        if (isEnabled && lengthCounter > 0) sampleValue = masterVolume * randomBit;
    }

    // The timer step for the n CPU cycles of one PAPU call. Calls in which the timer does not
    // expire take one addition; otherwise the call is walked from shift to shift. While no period
    // has been set (0, before the first $400E write) the count is held, so no deficit builds up.
    void clockTimer(int32_t n) {
        if (progTimerMax <= 0) {
            accValue += sampleValue * n;
            accCount += n;
            return;
        }
        while (n > 0) {
            if (progTimerCount - n > 0) {
                progTimerCount -= n;
                accValue += sampleValue * n;
                accCount += n;
                return;
            }
            // k cycles up to and including the one on which the count reaches 0.
            const int32_t k = progTimerCount > 0 ? progTimerCount : 1;
            accValue += sampleValue * (k - 1);
            progTimerCount -= k;
            shift();
            progTimerCount += progTimerMax;
            accValue += sampleValue;
            accCount += k;
            n -= k;
        }
    }

    std::optional<std::vector<uint8_t>> ToBytes() override;
    bool FromBytes(std::span<const uint8_t> aData) override;

    PAPU* papu; // a pointer, so that a staged copy can be assigned back on restore
    bool isEnabled = false;
    bool envDecayDisable = false;
    bool envDecayLoopEnable = false;
    bool lengthCounterEnable = false;
    bool envReset = false;
    bool shiftNow = false;
    int32_t lengthCounter = 0;
    int32_t progTimerCount = 0; // CPU cycles to the next shift
    int32_t progTimerMax = 0;   // shift period in CPU cycles
    int32_t envDecayRate = 0;
    int32_t envDecayCounter = 0;
    int32_t envVolume = 0;
    int32_t masterVolume = 0;
    int32_t shiftReg = 1;
    int32_t randomBit = 0;   // 1 while the newest register bit is 0 (the channel sounds)
    int32_t randomMode = 0;  // 0 long sequence, 1 short sequence
    int32_t sampleValue = 0; // output level 0..15
    int32_t accValue = 0;    // sampleValue summed over accCount CPU cycles
    int32_t accCount = 1;
    int32_t tmp = 0; // feedback bit of the last shift, 0 or 0x8000

  private:
    // One shift of the register: the new bit 0 is bit 14 XOR bit 13 (long) or bit 8 (short)
    // of the old register.
    void shift() {
        const uint32_t shifted = static_cast<uint32_t>(shiftReg) << 1;
        const uint32_t feedback = (shifted ^ (shifted << (randomMode == 0 ? 1 : 6))) & 0x8000;
        tmp = static_cast<int32_t>(feedback);
        if (feedback != 0) {
            shiftReg = static_cast<int32_t>(shifted | 1);
            randomBit = 0;
            sampleValue = 0;
        } else {
            shiftReg = static_cast<int32_t>(shifted);
            randomBit = 1;
            sampleValue = (isEnabled && lengthCounter > 0) ? masterVolume : 0;
        }
    }

    template <class Self, class F> static void record(Self& self, F&& f);
    void sanitize();
};

} // namespace octopad
