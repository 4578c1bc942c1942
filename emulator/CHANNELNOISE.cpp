// Noise channel of the sound unit: registers, envelope and length counter.
#include "emulator/CHANNELNOISE.h"

#include "emulator/PAPU.h"
#include "emulator/StreamUtils.h"

#include <algorithm>

namespace octopad {

// Handles the register writes, envelope, length counter and saved state of the channel, while
// clockTimer and shift in the header produce the level. Register writes set the period, mode and
// volume source; the envelope and length clocks then change masterVolume and lengthCounter, from
// which sampleValue is derived. Saving and restoring both walk the field list in record, which
// keeps their order the same.
CHANNELNOISE::CHANNELNOISE(PAPU& aOtherPapu) : papu(&aOtherPapu) {
    reset();
}

void CHANNELNOISE::reset() {
    shiftNow = isEnabled = envDecayDisable = envDecayLoopEnable = lengthCounterEnable = false;
    lengthCounter = progTimerCount = progTimerMax = envDecayRate = envDecayCounter = envVolume =
        masterVolume = 0;
    tmp = 0;
    // Must not be 0: an all-zero register feeds back only zeros, so shift() could never leave that
    // state.
    shiftReg = 1;
    randomBit = 0;
    randomMode = 0;
    sampleValue = 0;
}

void CHANNELNOISE::writeReg(int32_t address, int32_t value) {
    switch (address) {
    case 0x400C:
        // Bit 5 serves two purposes, looping the envelope and halting the length counter. Writing
        // 0x35 gives a constant volume of 5, looping on and the length counter stopped.
        envDecayDisable = (value & 0x10) != 0;
        envDecayRate = value & 0x0F;
        envDecayLoopEnable = (value & 0x20) != 0;
        lengthCounterEnable = (value & 0x20) == 0;
        masterVolume = envDecayDisable ? envDecayRate : envVolume;
        break;
    case 0x400E:
        progTimerMax = papu->getNoiseWaveLength(value & 0x0F);
        randomMode = (value >> 7) & 1;
        break;
    case 0x400F:
        // A length load while the channel is disabled through $4015 is ignored (apu_test 1-len_ctr).
        if (isEnabled) lengthCounter = papu->getLengthMax(value & 0xF8);
        // The envelope restarts at the next clockEnvDecay, not here, and does so even when the
        // length load was ignored.
        envReset = true;
        break;
    default: break;
    }
}

void CHANNELNOISE::clockEnvDecay() {
    if (envReset) {
        envReset = false;
        // A volume step lasts rate + 1 clocks: with rate 3 the counter starts at 4, and the fourth
        // clock after the restart lowers the volume from 15 to 14.
        envDecayCounter = envDecayRate + 1;
        envVolume = 15;
    } else if (--envDecayCounter <= 0) {
        envDecayCounter = envDecayRate + 1;
        if (envVolume > 0) {
            --envVolume;
        } else if (envDecayLoopEnable) {
            envVolume = 15;
        }
    }
    // The decay runs on under a constant volume, so switching back to decay picks up the current
    // envVolume.
    masterVolume = envDecayDisable ? envDecayRate : envVolume;
    updateSampleValue();
}

void CHANNELNOISE::clockLengthCounter() {
    if (lengthCounterEnable && lengthCounter > 0) --lengthCounter;
}

void CHANNELNOISE::setEnabled(bool value) {
    isEnabled = value;
    if (!value) {
        // Enabling again does not bring the length back; the channel stays silent until a $400F
        // write loads it.
        lengthCounter = 0;
    } else {
        updateSampleValue();
    }
}

// The order of these calls is the record's layout, so moving, adding or removing one changes which
// records FromBytes can read.
template <class Self, class F> void CHANNELNOISE::record(Self& self, F&& f) {
    f(self.progTimerCount);
    f(self.progTimerMax);
    f(self.isEnabled);
    f(self.lengthCounter);
    f(self.lengthCounterEnable);
    f(self.envDecayDisable);
    f(self.envDecayLoopEnable);
    f(self.shiftNow);
    f(self.envDecayRate);
    f(self.envDecayCounter);
    f(self.envVolume);
    f(self.masterVolume);
    f(self.shiftReg);
    f(self.randomBit);
    f(self.randomMode);
    f(self.sampleValue);
    f(self.tmp);
}

std::optional<std::vector<uint8_t>> CHANNELNOISE::ToBytes() {
    return StreamUtils::WriteRecord(
        [&](StreamWriter& w) { record(*this, [&](auto& v) { StreamUtils::Write(w, v); }); });
}

bool CHANNELNOISE::FromBytes(std::span<const uint8_t> aData) {
    // Reading into a copy leaves the running channel untouched when the record is refused; the
    // copy also carries the papu pointer, which is not in the record.
    CHANNELNOISE staged = *this;
    if (!StreamUtils::ReadRecord(
            aData, [&](StreamReader& r) { record(staged, [&](auto& v) { StreamUtils::Read(r, v); }); })) {
        return false;
    }
    // Volumes outside 0-15 cannot come from a running channel; such a record is refused.
    if (staged.envVolume < 0 || staged.envVolume > 15 || staged.masterVolume < 0 ||
        staged.masterVolume > 15 || staged.envDecayRate < 0 || staged.envDecayRate > 15)
        return false;
    staged.sanitize();
    *this = staged;
    return true;
}

// A damaged record must not leave a period off the table's range or a counter deficit that the
// timer would work off shift by shift.
void CHANNELNOISE::sanitize() {
    progTimerMax = std::clamp(progTimerMax, 0, 4068);
    progTimerCount = std::clamp(progTimerCount, 0, 4068);
    lengthCounter = std::clamp(lengthCounter, 0, 254);
    envDecayRate &= 0x0F;
    // 16 is the highest reload value, rate 15 plus 1.
    envDecayCounter = std::clamp(envDecayCounter, 0, 16);
    envVolume = std::clamp(envVolume, 0, 15);
    masterVolume = std::clamp(masterVolume, 0, 15);
    randomBit &= 1;
    randomMode &= 1;
    sampleValue = std::clamp(sampleValue, 0, 15);
}

} // namespace octopad
