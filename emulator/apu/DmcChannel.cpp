// Delta modulation channel of the sound unit: registers, sample fetches and the end-of-sample
// interrupt.
#include "emulator/apu/DmcChannel.h"

#include "emulator/apu/Apu.h"
#include "emulator/snapshot/RecordCodec.h"

#include <algorithm>

namespace octopad {

DmcChannel::DmcChannel(Apu& aOtherPapu) : apu(&aOtherPapu) {}

void DmcChannel::reset() {
    isEnabled = false;
    irqGenerated = false; // the CPU's reset drops the interrupt lines itself
    playMode = dmaCounter = deltaCounter = 0;
    dmaFrequency = 3424; // rate 0 at power-on: 428 CPU cycles a bit
    playStartAddress = playAddress = playLength = playLengthCounter = shiftCounter = 0;
    reg4012 = reg4013 = sample = dacLsb = data = 0;
    sampleBuffer = 0;
    sampleBufferFull = hasSample = fetchPending = false;
}

void DmcChannel::writeReg(int32_t address, int32_t value) {
    switch (address) {
    case 0x4010:
        if ((value >> 6) == 0) {
            playMode = MODE_NORMAL;
        } else if ((value & 0x40) != 0) {
            playMode = MODE_LOOP;
        } else {
            playMode = MODE_IRQ;
        }
        if ((value & 0x80) == 0) setIrq(false);
        dmaFrequency = apu->getDmcFrequency(value & 0x0F);
        break;
    case 0x4011:
        deltaCounter = (value >> 1) & 0x3F;
        dacLsb = value & 1;
        sample = deltaCounter * 2 + dacLsb;
        break;
    case 0x4012:
        reg4012 = value & 0xFF;
        playStartAddress = 0xC000 + 64 * reg4012; // the sample playing keeps its address
        break;
    case 0x4013:
        reg4013 = value & 0xFF;
        playLength = 16 * reg4013 + 1; // the sample playing keeps its length
        break;
    case 0x4015:
        // Sound engines write $4015 every frame: a sample still playing goes on, only an idle
        // channel starts its sample again; an empty buffer is filled at once. Clearing the bit
        // stops the reader; the buffer and the shifter still play out.
        if ((value & 0x10) != 0) {
            if (playLengthCounter == 0) {
                playAddress = playStartAddress;
                playLengthCounter = playLength;
            }
            requestFetch(LOAD_FETCH_DELAY);
        } else {
            playLengthCounter = 0;
            if (fetchPending) {
                fetchPending = false;
                apu->dmcCancelFetch();
            }
        }
        setIrq(false);
        break;
    default: break;
    }
}

void DmcChannel::clockDmc() {
    if (hasSample) {
        if ((data & 1) == 0) {
            if (deltaCounter > 0) --deltaCounter;
        } else if (deltaCounter < 63) {
            ++deltaCounter;
        }
        sample = deltaCounter * 2 + dacLsb;
    }
    data >>= 1;
    if (--dmaCounter <= 0) {
        dmaCounter = 8;
        if (sampleBufferFull) {
            data = sampleBuffer;
            sampleBufferFull = false;
            hasSample = true;
        } else {
            hasSample = false;
        }
        requestFetch(RELOAD_FETCH_DELAY);
    }
}

void DmcChannel::requestFetch(int32_t delay) {
    if (sampleBufferFull || fetchPending || playLengthCounter == 0) return;
    fetchPending = true;
    apu->dmcRequestFetch(playAddress, delay);
}

void DmcChannel::fetchDone(int32_t value) {
    if (!fetchPending) return;
    fetchPending = false;
    sampleBuffer = value & 0xFF;
    sampleBufferFull = true;
    if (++playAddress > 0xFFFF) playAddress = 0x8000;
    if (--playLengthCounter <= 0) {
        playLengthCounter = 0;
        if (playMode == MODE_LOOP) {
            playAddress = playStartAddress;
            playLengthCounter = playLength;
        } else if (playMode == MODE_IRQ) {
            setIrq(true);
        }
    }
}

void DmcChannel::setIrq(bool value) {
    if (irqGenerated == value) return; // the CPU's line follows the flag; nothing to tell it
    irqGenerated = value;
    apu->dmcIrqChanged(value);
}

template <class Self, class F> void DmcChannel::record(Self& self, F&& f) {
    f(self.isEnabled);
    f(self.irqGenerated);
    f(self.playMode);
    f(self.dmaFrequency);
    f(self.dmaCounter);
    f(self.deltaCounter);
    f(self.playStartAddress);
    f(self.playAddress);
    f(self.playLength);
    f(self.playLengthCounter);
    f(self.sample);
    f(self.dacLsb);
    f(self.shiftCounter);
    f(self.reg4012);
    f(self.reg4013);
    f(self.data);
}

std::optional<std::vector<uint8_t>> DmcChannel::ToBytes() {
    return RecordCodec::WriteRecord(
        [&](RecordWriter& w) { record(*this, [&](auto& v) { RecordCodec::Write(w, v); }); });
}

bool DmcChannel::FromBytes(std::span<const uint8_t> aData) {
    DmcChannel staged = *this;
    if (!RecordCodec::ReadRecord(
            aData, [&](RecordReader& r) { record(staged, [&](auto& v) { RecordCodec::Read(r, v); }); })) {
        return false;
    }
    // An honest record has a rate from the table (0 before the first $4010 write), a 7-bit level,
    // a sample start in $C000-$FFC0 (0 before the first $4012 write, when playing runs from 0 up),
    // a 16-bit play address and a length within 4081 bytes; anything else refuses it.
    static constexpr int32_t RATE_TABLE[] = {0,    3424, 3040, 2720, 2560, 2288, 2032, 1808, 1712,
                                             1520, 1280, 1136, 1024, 848,  672,  576,  432};
    if (std::find(std::begin(RATE_TABLE), std::end(RATE_TABLE), staged.dmaFrequency) ==
            std::end(RATE_TABLE) ||
        staged.deltaCounter < 0 || staged.deltaCounter > 127 || staged.sample < 0 || staged.sample > 127 ||
        staged.playAddress < 0 || staged.playAddress > 0xFFFF ||
        (staged.playStartAddress != 0 &&
         (staged.playStartAddress < 0xC000 || staged.playStartAddress > 0xFFC0)) ||
        staged.playLength < 0 || staged.playLength > 4081 || staged.playLengthCounter < 0 ||
        staged.playLengthCounter > 4081)
        return false;
    staged.sanitize();
    *this = staged;
    return true;
}

// A damaged record must not send fetches outside the address space, stretch a sample past
// its largest length or leave the level outside 7 bits.
void DmcChannel::sanitize() {
    if (playMode < MODE_NORMAL || playMode > MODE_IRQ) playMode = MODE_NORMAL;
    static constexpr int32_t RATES[] = {3424, 3040, 2720, 2560, 2288, 2032, 1808, 1712,
                                        1520, 1280, 1136, 1024, 848,  672,  576,  432};
    if (std::find(std::begin(RATES), std::end(RATES), dmaFrequency) == std::end(RATES))
        dmaFrequency = 0; // 0: no bits
    dmaCounter = std::clamp(dmaCounter, 0, 8);
    deltaCounter = std::clamp(deltaCounter, 0, 63);
    reg4012 &= 0xFF;
    reg4013 &= 0xFF;
    playStartAddress &= 0xFFFF; // 0 after reset until the game writes $4012
    playAddress &= 0xFFFF;
    playLength = std::clamp(playLength, 0, 4081); // 0 after reset, before the first $4013 write
    playLengthCounter = std::clamp(playLengthCounter, 0, 4081);
    shiftCounter = std::clamp(shiftCounter, -3424, 3424);
    sample = std::clamp(sample, 0, 127);
    dacLsb &= 1;
    data &= 0xFF;
}

} // namespace octopad
