// The triangle channel of the sound unit ($4008-$400B): a period timer stepping a 32-step
// falling-and-rising level, gated by a linear counter and a length counter. The level is held
// times 16 (0 to 240); Apu interpolates between steps when it samples.
#pragma once

#include "emulator/snapshot/Serializable.h"

#include <cstdint>

namespace octopad {

class Apu;

class TriangleChannel : public Serializable {
  public:
    explicit TriangleChannel(Apu& aOtherPapu);

    void reset();
    void writeReg(int32_t address, int32_t value);
    void setEnabled(bool value);
    int32_t getLengthStatus() const { return (lengthCounter != 0 && isEnabled) ? 1 : 0; }
    void clockLengthCounter();
    void clockLinearCounter();
    void updateSampleCondition() {
        sampleCondition = isEnabled && progTimerMax > 7 && linearCounter > 0 && lengthCounter > 0;
    }

    // The timer step for the n CPU cycles of one Apu call (Apu skips it while the period is 0).
    // The sequence advances even at ultrasonic periods below 8; Apu then holds its interpolated
    // level, so such a period sounds as a constant level rather than as noise.
    void clockTimer(int32_t n) {
        progTimerCount -= n;
        while (progTimerCount <= 0) {
            progTimerCount += progTimerMax + 1;
            if (linearCounter > 0 && lengthCounter > 0) {
                triangleCounter = (triangleCounter + 1) & 31;
                if (isEnabled) {
                    sampleValue =
                        (triangleCounter >= 16 ? (triangleCounter & 15) : 15 - (triangleCounter & 15)) << 4;
                }
            }
        }
    }

    std::optional<std::vector<uint8_t>> ToBytes() override;
    bool FromBytes(std::span<const uint8_t> aData) override;

    Apu* apu; // a pointer, so that a staged copy can be assigned back on restore
    bool isEnabled = false;
    bool sampleCondition = false;
    bool lengthCounterEnable = false;
    bool lcHalt = true;
    bool lcControl = false;
    int32_t progTimerCount = 0;  // CPU cycles to the next step
    int32_t progTimerMax = 0;    // 11-bit period; one step lasts progTimerMax + 1 CPU cycles
    int32_t triangleCounter = 0; // step 0..31
    int32_t lengthCounter = 0;
    int32_t linearCounter = 0;
    int32_t lcLoadValue = 0;
    int32_t sampleValue = 15; // 0..240 in steps of 16 (15 after reset until the first step)
    int32_t tmp = 0;

  private:
    template <class Self, class F> static void record(Self& self, F&& f);
    void sanitize();
};

} // namespace octopad
