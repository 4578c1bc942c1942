// Triangle channel of the sound unit: registers, linear counter and length counter.
#include "emulator/apu/TriangleChannel.h"

#include "emulator/apu/Apu.h"
#include "emulator/snapshot/RecordCodec.h"

#include <algorithm>

namespace octopad {

TriangleChannel::TriangleChannel(Apu& aOtherPapu) : apu(&aOtherPapu) {
    reset();
}

void TriangleChannel::reset() {
    isEnabled = sampleCondition = false;
    lengthCounterEnable = true; // $4008 = 0 at power-on: the control bit is clear
    progTimerCount = progTimerMax = triangleCounter = lengthCounter = linearCounter = lcLoadValue = 0;
    lcHalt = true;
    lcControl = false;
    sampleValue = 15;
    tmp = 0;
}

void TriangleChannel::writeReg(int32_t address, int32_t value) {
    switch (address) {
    case 0x4008:
        lcControl = (value & 0x80) != 0;
        lcLoadValue = value & 0x7F;
        lengthCounterEnable = (value & 0x80) == 0;
        break;
    case 0x400A: progTimerMax = (progTimerMax & 0x700) | (value & 0xFF); break;
    case 0x400B:
        progTimerMax = (progTimerMax & 0xFF) | ((value & 7) << 8);
        // A length load while the channel is disabled through $4015 is ignored (apu_test 1-len_ctr).
        if (isEnabled) lengthCounter = apu->getLengthMax(value & 0xF8);
        lcHalt = true;
        break;
    default: break;
    }
    updateSampleCondition();
}

void TriangleChannel::clockLinearCounter() {
    if (lcHalt) {
        linearCounter = lcLoadValue;
        updateSampleCondition();
    } else if (linearCounter > 0) {
        --linearCounter;
        updateSampleCondition();
    }
    if (!lcControl) lcHalt = false;
}

void TriangleChannel::clockLengthCounter() {
    if (lengthCounterEnable && lengthCounter > 0) {
        --lengthCounter;
        if (lengthCounter == 0) sampleCondition = false;
    }
}

void TriangleChannel::setEnabled(bool value) {
    isEnabled = value;
    if (!value) lengthCounter = 0;
    updateSampleCondition();
}

template <class Self, class F> void TriangleChannel::record(Self& self, F&& f) {
    f(self.progTimerCount);
    f(self.progTimerMax);
    f(self.triangleCounter);
    f(self.isEnabled);
    f(self.sampleCondition);
    f(self.lengthCounter);
    f(self.lengthCounterEnable);
    f(self.linearCounter);
    f(self.lcLoadValue);
    f(self.lcHalt);
    f(self.lcControl);
    f(self.tmp);
    f(self.sampleValue);
}

std::optional<std::vector<uint8_t>> TriangleChannel::ToBytes() {
    return RecordCodec::WriteRecord(
        [&](RecordWriter& w) { record(*this, [&](auto& v) { RecordCodec::Write(w, v); }); });
}

bool TriangleChannel::FromBytes(std::span<const uint8_t> aData) {
    TriangleChannel staged = *this;
    if (!RecordCodec::ReadRecord(
            aData, [&](RecordReader& r) { record(staged, [&](auto& v) { RecordCodec::Read(r, v); }); })) {
        return false;
    }
    // An honest record has an 11-bit period and a count within it; anything else refuses it.
    if (staged.progTimerMax < 0 || staged.progTimerMax > 2047 || staged.progTimerCount < 0 ||
        staged.progTimerCount > staged.progTimerMax + 1 || staged.triangleCounter < 0 ||
        staged.triangleCounter > 31)
        return false;
    staged.sanitize();
    *this = staged;
    return true;
}

// A damaged record must not leave a counter the timer loop would take ages to work off.
void TriangleChannel::sanitize() {
    progTimerMax = std::clamp(progTimerMax, 0, 0x7FF);
    progTimerCount = std::clamp(progTimerCount, 0, 0x800);
    triangleCounter &= 31;
    lengthCounter = std::clamp(lengthCounter, 0, 254);
    linearCounter = std::clamp(linearCounter, 0, 0x7F);
    lcLoadValue &= 0x7F;
    sampleValue = std::clamp(sampleValue, 0, 240);
}

} // namespace octopad
