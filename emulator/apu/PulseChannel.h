// One of the two pulse-wave channels of the sound unit ($4000-$4003 and $4004-$4007): a period
// timer stepping an 8-step duty sequence, a volume envelope, a length counter and a sweep unit. Apu steps the
// timer after every instruction and samples `sampleValue` (0 to 15).
#pragma once

#include "emulator/apu/Envelope.h"
#include "emulator/snapshot/Serializable.h"

#include <array>
#include <cstdint>

namespace octopad {

class Apu;

class PulseChannel : public Serializable {
  public:
    PulseChannel(Apu& aOtherPapu, bool square1);

    void reset();
    void writeReg(int32_t address, int32_t value);
    void setEnabled(bool value);
    int32_t getLengthStatus() const { return (lengthCounter != 0 && isEnabled) ? 1 : 0; }
    void clockLengthCounter();
    void clockEnvDecay();
    void clockSweep();

    // The timer step for the n CPU cycles of one Apu call. Usually at most one duty step, but a
    // period shorter than the call is caught up in one go, so the count never builds a deficit
    // that would delay the next note. Below period 8 the channel is silent and its duty position
    // cannot be heard: the timer just restarts, without the catch-up arithmetic.
    void clockTimer(int32_t n) {
        progTimerCount -= n;
        if (progTimerCount > 0) return;
        const int32_t period = (progTimerMax + 1) * 2;
        if (progTimerMax < 8) {
            progTimerCount = period;
            squareCounter = (squareCounter + 1) & 7;
            sampleValue = 0;
            return;
        }
        int32_t steps = 1;
        progTimerCount += period;
        if (progTimerCount <= 0) {
            const int32_t more = -progTimerCount / period + 1;
            progTimerCount += more * period;
            steps += more;
        }
        squareCounter = (squareCounter + steps) & 7;
        updateSampleValue();
    }

    // CPU cycles from now to the step that changes the level (rounded as progTimerCount is), or
    // NO_CHANGE when no step can: most duty steps keep the level, and a silent channel keeps 0.
    // Only the sequencer and register writes change what the steps give.
    static constexpr int32_t NO_CHANGE = 1 << 28;
    int32_t cyclesToLevelChange() const {
        if (progTimerMax < 8) return sampleValue != 0 ? progTimerCount : NO_CHANGE; // the step mutes it
        int32_t volume = 0;
        if (isEnabled && lengthCounter > 0 &&
            !(sweepMode == 0 && progTimerMax + (progTimerMax >> sweepShiftAmount) > PERIOD_MAX))
            volume = envelope.volume;
        if (volume == 0) return sampleValue != 0 ? progTimerCount : NO_CHANGE;
        const int32_t stepCycles = (progTimerMax + 1) * 2;
        const int32_t at = (dutyMode << 3) + squareCounter;
        if (sampleValue == volume * dutyLookup[at])
            return progTimerCount + (stepsToChange[at] - 1) * stepCycles;
        // A level not yet renewed after a register write: the first step that differs from it.
        for (int32_t j = 1; j <= 8; ++j) {
            if (volume * dutyLookup[(dutyMode << 3) + ((squareCounter + j) & 7)] != sampleValue)
                return progTimerCount + (j - 1) * stepCycles;
        }
        return NO_CHANGE;
    }

    void updateSampleValue() {
        if (isEnabled && lengthCounter > 0 && progTimerMax >= 8) {
            // The sweep unit mutes the channel whenever its raising target leaves the 11-bit
            // timer, whether or not the sweep is active.
            if (sweepMode == 0 && progTimerMax + (progTimerMax >> sweepShiftAmount) > PERIOD_MAX) {
                sampleValue = 0;
            } else {
                sampleValue = envelope.volume * dutyLookup[(dutyMode << 3) + squareCounter];
            }
        } else {
            sampleValue = 0;
        }
    }

    std::optional<std::vector<uint8_t>> ToBytes() override;
    bool FromBytes(std::span<const uint8_t> aData) override;

    // The highest period the 11-bit timer can hold; a sweep target beyond it mutes the channel.
    static constexpr int32_t PERIOD_MAX = 0x7FF;

    // A pointer rather than a reference, so that a staged copy can be assigned back on restore.
    Apu* apu;
    std::array<int32_t, 32> dutyLookup{};
    std::array<int32_t, 32> stepsToChange{}; // per duty entry: steps to the next different entry
    std::array<int32_t, 32> impLookup{};
    bool sqr1;
    bool isEnabled = false;
    bool lengthCounterEnable = false;
    bool sweepActive = false;
    bool sweepCarry = false;
    bool updateSweepPeriod = false;
    int32_t progTimerCount = 0; // CPU cycles to the next duty step
    int32_t progTimerMax = 0;   // 11-bit period; one duty step lasts 2 x (progTimerMax + 1) CPU cycles
    int32_t lengthCounter = 0;
    int32_t squareCounter = 0; // duty step 0..7
    int32_t sweepCounter = 0;
    int32_t sweepCounterMax = 0;
    int32_t sweepMode = 0; // 0 raises the period, 1 lowers it
    int32_t sweepShiftAmount = 0;
    int32_t dutyMode = 0;
    int32_t sweepResult = 0;
    int32_t sampleValue = 0; // output level 0..15
    int32_t vol = 0;
    Envelope envelope;

  private:
    template <class Self, class F> static void record(Self& self, F&& f);
    void sanitize();
};

} // namespace octopad
