// Pulse-wave channel of the sound unit: registers, duty sequence, length and sweep.
#include "emulator/apu/PulseChannel.h"

#include "emulator/apu/Apu.h"
#include "emulator/snapshot/RecordCodec.h"

#include <algorithm>

namespace octopad {

namespace {
constexpr std::array<int32_t, 32> DUTY = {
    0, 1, 0, 0, 0, 0, 0, 0, // 12.5 %
    0, 1, 1, 0, 0, 0, 0, 0, // 25 %
    0, 1, 1, 1, 1, 0, 0, 0, // 50 %
    1, 0, 0, 1, 1, 1, 1, 1, // 25 % negated
};
constexpr std::array<int32_t, 32> IMP = {
    1,  -1, 0,  0, 0,  0, 0, 0, //
    1,  0,  -1, 0, 0,  0, 0, 0, //
    1,  0,  0,  0, -1, 0, 0, 0, //
    -1, 0,  1,  0, 0,  0, 0, 0, //
};
} // namespace

PulseChannel::PulseChannel(Apu& aOtherPapu, bool square1)
    : apu(&aOtherPapu), dutyLookup(DUTY), impLookup(IMP), sqr1(square1) {
    for (int32_t at = 0; at < 32; ++at) {
        const int32_t base = at & ~7;
        int32_t j = 1;
        while (j < 8 && DUTY[base + ((at + j) & 7)] == DUTY[at])
            ++j;
        stepsToChange[at] = j; // every pattern has both values
    }
}

void PulseChannel::reset() {
    vol = 0;
    sweepCarry = isEnabled = sweepActive = false;
    lengthCounterEnable = true; // $4000/$4004 = 0 at power-on: the halt bit is clear
    progTimerCount = progTimerMax = lengthCounter = squareCounter = 0;
    sweepCounter = sweepCounterMax = sweepMode = sweepShiftAmount = 0;
    dutyMode = 0;
    envelope.reset();
}

void PulseChannel::writeReg(int32_t address, int32_t value) {
    const int32_t base = sqr1 ? 0x4000 : 0x4004;
    switch (address - base) {
    case 0:
        envelope.write(value);
        dutyMode = (value >> 6) & 3;
        lengthCounterEnable = (value & 0x20) == 0;
        updateSampleValue();
        break;
    case 1:
        sweepActive = (value & 0x80) != 0;
        sweepCounterMax = (value >> 4) & 7;
        sweepMode = (value >> 3) & 1;
        sweepShiftAmount = value & 7;
        updateSweepPeriod = true;
        break;
    case 2: progTimerMax = (progTimerMax & 0x700) | (value & 0xFF); break;
    case 3:
        progTimerMax = (progTimerMax & 0xFF) | ((value & 7) << 8);
        // A length load while the channel is disabled through $4015 is ignored (apu_test 1-len_ctr).
        if (isEnabled) lengthCounter = apu->getLengthMax(value & 0xF8);
        envelope.restart();
        break;
    default: break;
    }
}

void PulseChannel::clockLengthCounter() {
    if (lengthCounterEnable && lengthCounter > 0) {
        --lengthCounter;
        if (lengthCounter == 0) updateSampleValue();
    }
}

void PulseChannel::clockEnvDecay() {
    envelope.clock();
    updateSampleValue();
}

void PulseChannel::clockSweep() {
    if (--sweepCounter <= 0) {
        sweepCounter = sweepCounterMax + 1;
        if (sweepActive && sweepShiftAmount > 0 && progTimerMax > 7) {
            sweepCarry = false;
            const int32_t delta = progTimerMax >> sweepShiftAmount;
            if (sweepMode == 1) {
                // Square 1 negates in ones' complement, so it ends one below square 2.
                progTimerMax = progTimerMax - delta - (sqr1 ? 1 : 0);
            } else if (progTimerMax + delta > PERIOD_MAX) {
                // The target does not fit the 11-bit timer: the channel is muted and the
                // period stays where it is.
                sweepCarry = true;
            } else {
                progTimerMax += delta;
            }
        }
    }
    if (updateSweepPeriod) {
        updateSweepPeriod = false;
        sweepCounter = sweepCounterMax + 1;
    }
}

void PulseChannel::setEnabled(bool value) {
    isEnabled = value;
    if (!value) lengthCounter = 0;
    updateSampleValue();
}

template <class Self, class F> void PulseChannel::record(Self& self, F&& f) {
    f(self.progTimerCount);
    f(self.progTimerMax);
    f(self.lengthCounter);
    f(self.squareCounter);
    f(self.sweepCounter);
    f(self.sweepMode);
    f(self.sweepShiftAmount);
    f(self.envelope.period);
    f(self.envelope.divider);
    f(self.envelope.decayLevel);
    f(self.envelope.volume);
    f(self.dutyMode);
    f(self.vol);
    f(self.isEnabled);
    f(self.lengthCounterEnable);
    f(self.sweepActive);
    f(self.sweepCarry);
    f(self.envelope.constantVolume);
    f(self.envelope.loop);
}

std::optional<std::vector<uint8_t>> PulseChannel::ToBytes() {
    return RecordCodec::WriteRecord(
        [&](RecordWriter& w) { record(*this, [&](auto& v) { RecordCodec::Write(w, v); }); });
}

bool PulseChannel::FromBytes(std::span<const uint8_t> aData) {
    PulseChannel staged = *this;
    if (!RecordCodec::ReadRecord(
            aData, [&](RecordReader& r) { record(staged, [&](auto& v) { RecordCodec::Read(r, v); }); })) {
        return false;
    }
    // The ranges of an honest record (duty, step, sweep shift, volumes, 12-bit period): a value
    // outside refuses the record instead of being clamped into a state the game never made.
    if (staged.dutyMode < 0 || staged.dutyMode > 3 || staged.squareCounter < 0 || staged.squareCounter > 7 ||
        staged.sweepShiftAmount < 0 || staged.sweepShiftAmount > 7 || !staged.envelope.inRecordRange() ||
        staged.progTimerMax < 0 || staged.progTimerMax > 4095)
        return false;
    staged.sanitize();
    *this = staged;
    return true;
}

// A damaged record must not push an index outside its table or a counter past what the
// hardware can hold.
void PulseChannel::sanitize() {
    progTimerMax = std::clamp(progTimerMax, 0, PERIOD_MAX);
    progTimerCount = std::clamp(progTimerCount, 0, (PERIOD_MAX + 1) * 2);
    lengthCounter = std::clamp(lengthCounter, 0, 254);
    squareCounter &= 7;
    dutyMode &= 3;
    sweepMode &= 1;
    sweepShiftAmount &= 7;
    sweepCounter = std::clamp(sweepCounter, 0, 8);
    envelope.sanitize();
}

} // namespace octopad
