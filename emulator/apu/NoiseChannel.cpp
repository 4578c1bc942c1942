// Noise channel of the sound unit: registers, shift register and length counter.
#include "emulator/apu/NoiseChannel.h"

#include "emulator/apu/Apu.h"
#include "emulator/snapshot/RecordCodec.h"

#include <algorithm>

namespace octopad {

NoiseChannel::NoiseChannel(Apu& aOtherPapu) : apu(&aOtherPapu) {
    reset();
}

void NoiseChannel::reset() {
    shiftNow = isEnabled = false;
    lengthCounterEnable = true; // $400C = 0 at power-on: the halt bit is clear
    lengthCounter = progTimerCount = progTimerMax = 0;
    envelope.reset();
    tmp = 0;
    shiftReg = 1;
    randomBit = 0;
    randomMode = 0;
    sampleValue = 0;
}

void NoiseChannel::writeReg(int32_t address, int32_t value) {
    switch (address) {
    case 0x400C:
        envelope.write(value);
        lengthCounterEnable = (value & 0x20) == 0;
        break;
    case 0x400E:
        progTimerMax = apu->getNoiseWaveLength(value & 0x0F);
        randomMode = (value >> 7) & 1;
        break;
    case 0x400F:
        // A length load while the channel is disabled through $4015 is ignored (apu_test 1-len_ctr).
        if (isEnabled) lengthCounter = apu->getLengthMax(value & 0xF8);
        envelope.restart();
        break;
    default: break;
    }
}

void NoiseChannel::walkSilent(int32_t n) {
    accCount += n;
    // The level held before the first shift (it may still be the last audible one).
    accValue += sampleValue * ((progTimerCount > 0 ? progTimerCount : 1) - 1);
    shiftSilently(n);
}

void NoiseChannel::advanceQuiet(int32_t n) {
    if (progTimerMax <= 0) return; // no period set: the count is held
    if (progTimerCount - n > 0) {
        progTimerCount -= n;
        return;
    }
    shiftSilently(n);
}

void NoiseChannel::shiftSilently(int32_t n) {
    const uint32_t tap = randomMode == 0 ? 1 : 6;
    const int32_t most = 15 - static_cast<int32_t>(tap);
    uint32_t reg = static_cast<uint32_t>(shiftReg);
    int32_t k = progTimerCount > 0 ? progTimerCount : 1;
    int32_t count = progTimerCount - k + progTimerMax; // the count after the first shift
    int32_t shifts = 1;
    n -= k;
    while (count <= 0 && count - n <= 0) { // only after a count at 0 with a period of 1
        n -= 1;
        count += progTimerMax - 1;
        ++shifts;
    }
    if (count - n <= 0) { // then one every period, the first after count cycles
        const int32_t more = 1 + (n - count) / progTimerMax;
        shifts += more;
        n -= count + (more - 1) * progTimerMax;
        count = progTimerMax;
    }
    uint32_t feedback = 0;
    while (shifts > 0) {
        const int32_t s = std::min(shifts, most);
        const uint32_t bits = ((reg ^ (reg >> tap)) >> (most - s)) & ((1u << s) - 1);
        reg = (reg << s) | bits;
        feedback = bits & 1;
        shifts -= s;
    }
    progTimerCount = count - n;
    shiftReg = static_cast<int32_t>(reg);
    tmp = static_cast<int32_t>(feedback << 15);
    randomBit = static_cast<int32_t>(feedback ^ 1);
    sampleValue = 0;
}

void NoiseChannel::clockEnvDecay() {
    envelope.clock();
    updateSampleValue();
}

void NoiseChannel::clockLengthCounter() {
    if (lengthCounterEnable && lengthCounter > 0) --lengthCounter;
}

void NoiseChannel::setEnabled(bool value) {
    isEnabled = value;
    if (!value) {
        lengthCounter = 0;
    } else {
        updateSampleValue();
    }
}

template <class Self, class F> void NoiseChannel::record(Self& self, F&& f) {
    f(self.progTimerCount);
    f(self.progTimerMax);
    f(self.isEnabled);
    f(self.lengthCounter);
    f(self.lengthCounterEnable);
    f(self.envelope.constantVolume);
    f(self.envelope.loop);
    f(self.shiftNow);
    f(self.envelope.period);
    f(self.envelope.divider);
    f(self.envelope.decayLevel);
    f(self.envelope.volume);
    f(self.shiftReg);
    f(self.randomBit);
    f(self.randomMode);
    f(self.sampleValue);
    f(self.tmp);
}

std::optional<std::vector<uint8_t>> NoiseChannel::ToBytes() {
    return RecordCodec::WriteRecord(
        [&](RecordWriter& w) { record(*this, [&](auto& v) { RecordCodec::Write(w, v); }); });
}

bool NoiseChannel::FromBytes(std::span<const uint8_t> aData) {
    NoiseChannel staged = *this;
    if (!RecordCodec::ReadRecord(
            aData, [&](RecordReader& r) { record(staged, [&](auto& v) { RecordCodec::Read(r, v); }); })) {
        return false;
    }
    // Volumes outside 0-15 cannot come from a running channel; such a record is refused.
    if (!staged.envelope.inRecordRange()) return false;
    staged.sanitize();
    *this = staged;
    return true;
}

// A damaged record must not leave a period off the table's range or a counter deficit that the
// timer would work off shift by shift.
void NoiseChannel::sanitize() {
    progTimerMax = std::clamp(progTimerMax, 0, 4068);
    progTimerCount = std::clamp(progTimerCount, 0, 4068);
    lengthCounter = std::clamp(lengthCounter, 0, 254);
    envelope.sanitize();
    randomBit &= 1;
    randomMode &= 1;
    sampleValue = std::clamp(sampleValue, 0, 15);
}

} // namespace octopad
