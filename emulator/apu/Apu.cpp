// The audio processing unit: register decoding, frame sequencer, channel clocking and the mixer.
#include "emulator/apu/Apu.h"

#include "emulator/NES.h"
#include "emulator/Options.h"
#include "emulator/cpu/Cpu.h"
#include "emulator/mappers/Mapper.h"
#include "emulator/snapshot/RecordCodec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace octopad {

namespace {
// floor(num / d) by one multiplication with r = reciprocal(d). Exact whenever num x d <= 2^32
// (the rounding error of r then stays below the quotient's distance to the next integer), which
// covers every use below; a hardware division per instruction is what this saves.
inline uint64_t reciprocal(uint32_t d) {
    return ((uint64_t{1} << 32) + d - 1) / d;
}
inline int32_t divide(int32_t num, uint64_t r) {
    return static_cast<int32_t>((static_cast<uint64_t>(static_cast<uint32_t>(num)) * r) >> 32);
}
// The averages of one output pair: sums of at most 2032 x count over count cycles.
constexpr int32_t MAX_RECIPROCAL_COUNT = 1024;
inline int32_t average(int32_t sum, int32_t count, const std::array<uint64_t, 1025>& reciprocals) {
    return count <= MAX_RECIPROCAL_COUNT ? divide(sum, reciprocals[count]) : sum / count;
}
} // namespace

Apu::Apu(NES& aOtherNes)
    : nes(aOtherNes), square1(*this, true), square2(*this, false), triangle(*this), noise(*this), dmc(*this),
      cpu(*aOtherNes.cpu) {
    setPanning(panning);
    initLengthLookup();
    initDmcFrequencyLookup();
    initNoiseWavelengthLookup();
    initDACtables();
    for (size_t c = 1; c < countReciprocal.size(); ++c)
        countReciprocal[c] = reciprocal(static_cast<uint32_t>(c));
    for (int32_t a = 0x4000; a < 0x4010; ++a)
        writeReg(a, 0);
    writeReg(0x4010, 0x10);
    writeReg(0x4011, 0);
    writeReg(0x4012, 0);
    writeReg(0x4013, 0);
    reset();
}

void Apu::setHostTiming() {
    // The host side of the timing: both periods derive from the options, read here only.
    const Options& opts = *nes.opts;
    sampleRate = opts.sampleRate;
    const double rate = std::max(opts.preferredFrameRate, 1);
    const double hz = std::clamp(sampleRate, Options::MIN_SAMPLE_RATE, Options::MAX_SAMPLE_RATE);
    sampleTimerMax = static_cast<int32_t>(std::floor(rate * 1832727040.0 / (hz * 60.0)));
    frameTime = static_cast<int32_t>(std::floor(rate * 14915.0 / 60.0));
}

void Apu::reset() {
    setHostTiming();

    sampleTimer = 0;
    updateChannelEnable(0);
    masterFrameCounter = 0;
    countSequence = 0;
    sampleCount = 0;
    initCounter = 0;
    frameIrqEnabled = true;
    initingHardware = false;
    derivedFrameCounter = 4;

    square1.reset();
    square2.reset();
    triangle.reset();
    noise.reset();
    dmc.reset();

    smpSquare1 = smpSquare2 = smpTriangle = smpDmc = accCount = 0;
    frameIrqCounterMax = 4;
    channelEnableValue = 255;
    startedPlaying = false;
    // The filter starts from the mix of silence, so power-on makes no click (from 0 the first
    // pair would jump to -dcValue, three quarters of full scale).
    prevSampleL = prevSampleR = -dcValue;
    smpAccumL = smpAccumR = 0;
    accumFractionL = accumFractionR = 0;
    maxSample = -500000;
    minSample = 500000;

    // Power-on leaves the frame counter as a $00 write to $4017 that took effect just before the
    // reset sequence: four-step mode, the frame interrupt allowed, the flag clear
    // (apu_reset 4017_timing, blargg_apu 09.reset_timing).
    frameIrqActive = false;
    extraCycles = 0;
    pendingCycles = 0;
    lastCallCycles = std::numeric_limits<int32_t>::max();
    lastFrameCounterValue = 0;
    frameCounterWriteDelay = frameCounterWriteValue = 0;
    lengthClockSkipMask = lengthHaltOldMask = lengthHaltOldValue = 0;
    sequencerCycle = POWER_ON_SEQUENCER_CYCLE;
    updateEventDistance();
}

void Apu::resetButton() {
    sync();
    // The channels are silenced through $4015 (length counters 0, the DMC stopped, its flag
    // cleared), the frame flag drops, the triangle's step returns to 0 and the DMC keeps only
    // the lowest bit of its level; the last $4017 value is written again, acting as it does at
    // power-on before the reset sequence.
    writeReg(0x4015, 0x00);
    frameIrqActive = false;
    cpu.clearIrq(Cpu::IRQ_SRC_APU_FRAME);
    triangle.triangleCounter = 0;
    triangle.updateSampleCondition();
    dmc.deltaCounter = 0;
    dmc.sample = dmc.dacLsb;
    const int32_t value = lastFrameCounterValue;
    frameIrqEnabled = (value & 0x40) == 0;
    frameCounterWriteDelay = 0;
    applyFrameCounterWrite(value);
    sequencerCycle = POWER_ON_SEQUENCER_CYCLE;
    lengthClockSkipMask = lengthHaltOldMask = lengthHaltOldValue = 0;
    updateEventDistance();
}

// ---------------------------------------------------------------------------------------------
// Registers

void Apu::writeReg(int32_t address, int32_t value) {
    flushPending(); // the write happens after every earlier instruction's cycles
    if (address >= 0x4000 && address < 0x4010 && (address & 3) != 1 && (address & 3) != 2) {
        // A length load or halt bit written on the cycle of a half-frame clock: the clock sees
        // the old halt bit, and a load meets it as the hardware orders them (blargg_apu 10, 11).
        const int32_t ch = (address - 0x4000) >> 2;
        const uint32_t bit = 1u << ch;
        if (halfClockOnThisCycle()) {
            int32_t before = 0;
            bool counting = false;
            switch (ch) {
            case 0: before = square1.lengthCounter, counting = square1.lengthCounterEnable; break;
            case 1: before = square2.lengthCounter, counting = square2.lengthCounterEnable; break;
            case 2: before = triangle.lengthCounter, counting = triangle.lengthCounterEnable; break;
            default: before = noise.lengthCounter, counting = noise.lengthCounterEnable; break;
            }
            if ((address & 3) == 0) {
                if ((lengthHaltOldMask & bit) == 0) {
                    lengthHaltOldMask |= bit;
                    lengthHaltOldValue = (lengthHaltOldValue & ~bit) | (counting ? bit : 0u);
                }
            } else {
                // A load on the clock's cycle: ignored while the counter runs (the clock takes
                // one off instead), taken and not clocked when it was 0.
                if (before != 0) {
                    writeChannel(address, value);
                    switch (ch) {
                    case 0: square1.lengthCounter = before; break;
                    case 1: square2.lengthCounter = before; break;
                    case 2: triangle.lengthCounter = before; break;
                    default: noise.lengthCounter = before; break;
                    }
                    updateEventDistance();
                    return;
                }
                lengthClockSkipMask |= bit;
            }
        }
    }
    if (address < 0x4014) {
        writeChannel(address, value);
    } else if (address == 0x4015) {
        updateChannelEnable(value);
        dmc.writeReg(address, value);
    } else if (address == 0x4017) {
        lastFrameCounterValue = value & 0xC0;
        // The inhibit bit acts at once (and clears the flag); the mode and the sequencer's
        // restart come 3 or 4 cycles after the write cycle, by its parity.
        if ((value & 0x40) != 0) {
            frameIrqActive = false;
            nes.cpu->clearIrq(Cpu::IRQ_SRC_APU_FRAME);
        }
        frameIrqEnabled = (value & 0x40) == 0;
        frameCounterWriteValue = value & 0xC0;
        frameCounterWritePending = true;
        const bool odd = (currentCycle() & 1) != 0;
        frameCounterWriteDelay = (odd ? FRAME_COUNTER_DELAY_ODD : FRAME_COUNTER_DELAY_EVEN) + extraCycles;
    }
    updateEventDistance();
}

void Apu::writeChannel(int32_t address, int32_t value) {
    if (address < 0x4004) {
        square1.writeReg(address, value);
    } else if (address < 0x4008) {
        square2.writeReg(address, value);
    } else if (address < 0x400C) {
        triangle.writeReg(address, value);
    } else if (address < 0x4010) {
        noise.writeReg(address, value);
    } else {
        dmc.writeReg(address, value);
    }
}

int32_t Apu::readReg(int32_t /*address*/) {
    sync();
    int32_t value = square1.getLengthStatus() | (square2.getLengthStatus() << 1) |
                    (triangle.getLengthStatus() << 2) | (noise.getLengthStatus() << 3) |
                    (dmc.getLengthStatus() << 4);
    if (frameIrqActive) value |= 0x40;
    if (dmc.getIrqStatus()) value |= 0x80;
    // The read acknowledges the frame interrupt only; the DMC's flag is cleared by a $4015 write
    // or a $4010 write (apu_test 7-dmc_basics).
    frameIrqActive = false;
    nes.cpu->clearIrq(Cpu::IRQ_SRC_APU_FRAME);
    holdIrqLines();
    return value;
}

void Apu::updateChannelEnable(int32_t value) {
    channelEnableValue = value & 0xFFFF;
    square1.setEnabled((value & 1) != 0);
    square2.setEnabled((value & 2) != 0);
    triangle.setEnabled((value & 4) != 0);
    noise.setEnabled((value & 8) != 0);
    dmc.setEnabled((value & 16) != 0);
}

int64_t Apu::currentCycle() const {
    return cpu.clock;
}

void Apu::dmcRequestFetch(int32_t address, int32_t delay) {
    cpu.requestDmcDma(address, cpu.clock + delay);
}

void Apu::dmcCancelFetch() {
    cpu.cancelDmcDma();
}

void Apu::dmcFetchDone(int32_t value) {
    sync();
    dmc.fetchDone(value);
    updateEventDistance();
}

void Apu::dmcIrqChanged(bool raised) {
    if (raised) {
        nes.cpu->requestIrq(Cpu::IRQ_NORMAL, Cpu::IRQ_SRC_DMC);
    } else {
        nes.cpu->clearIrq(Cpu::IRQ_SRC_DMC);
    }
}

// ---------------------------------------------------------------------------------------------
// Frame sequencer

bool Apu::halfClockOnThisCycle() const {
    if (cyclesToSequencerAction() - extraCycles != HALF_CLOCK_SAME_CYCLE) return false;
    if (frameCounterWriteDelay > 0 && frameCounterWriteDelay <= cyclesToSequencerAction()) return false;
    const int32_t at = sequencerCycle + cyclesToSequencerAction();
    return at == 14913 || (countSequence == 0 ? at == 29829 : at == 37281);
}

void Apu::quarterFrame() {
    square1.clockEnvDecay();
    square2.clockEnvDecay();
    noise.clockEnvDecay();
    triangle.clockLinearCounter();
}

void Apu::halfFrame() {
    // A channel loaded from 0 on this cycle keeps its new count; one whose halt bit was written
    // on it is clocked with the bit it had before.
    auto clockLength = [this](auto& ch, uint32_t bit) {
        if ((lengthClockSkipMask & bit) != 0) return;
        if ((lengthHaltOldMask & bit) != 0) {
            const bool now = ch.lengthCounterEnable;
            ch.lengthCounterEnable = (lengthHaltOldValue & bit) != 0;
            ch.clockLengthCounter();
            ch.lengthCounterEnable = now;
        } else {
            ch.clockLengthCounter();
        }
    };
    clockLength(square1, 1u);
    clockLength(square2, 2u);
    clockLength(triangle, 4u);
    clockLength(noise, 8u);
    lengthClockSkipMask = lengthHaltOldMask = lengthHaltOldValue = 0;
    square1.clockSweep();
    square2.clockSweep();
}

void Apu::setFrameFlag() {
    // The CPU's interrupt input sees the flag one cycle after a $4015 read would: the line is
    // asserted by the next call (checkCall asserts the lines that the raised flags hold).
    if (frameIrqEnabled) frameIrqActive = true;
}

void Apu::applyFrameCounterWrite(int32_t value) {
    countSequence = (value >> 7) & 1;
    frameIrqCounterMax = countSequence == 0 ? 4 : 5;
    derivedFrameCounter = countSequence == 0 ? 4 : 0;
    sequencerCycle = 0;
    lengthClockSkipMask = lengthHaltOldMask = lengthHaltOldValue = 0;
    if (countSequence == 1) {
        quarterFrame();
        halfFrame();
    }
}

void Apu::sequencerAction() {
    if (frameCounterWriteDelay == 0 && frameCounterWritePending) {
        frameCounterWritePending = false;
        applyFrameCounterWrite(frameCounterWriteValue);
        return;
    }
    switch (sequencerCycle) {
    case 7457:
    case 22371:
        derivedFrameCounter = sequencerCycle == 7457 ? 0 : 2;
        quarterFrame();
        break;
    case 14913:
        derivedFrameCounter = 1;
        quarterFrame();
        halfFrame();
        break;
    case 29828: setFrameFlag(); break;
    case 29829:
        if (countSequence == 0) {
            derivedFrameCounter = 3;
            quarterFrame();
            halfFrame();
            setFrameFlag();
        }
        break;
    case 29830:
        if (countSequence == 0) {
            setFrameFlag();
            sequencerCycle = 0;
        }
        break;
    case 37281:
        derivedFrameCounter = 4;
        quarterFrame();
        halfFrame();
        break;
    case 37282: sequencerCycle = 0; break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Clocking

void Apu::reassertIrqs() {
    // Interrupt sources stay asserted while their flag is up, so a handler that does not
    // acknowledge gets the interrupt again, as on the console.
    if (frameIrqActive && frameIrqEnabled && (cpu.irqLines & Cpu::IRQ_SRC_APU_FRAME) == 0)
        cpu.requestIrq(Cpu::IRQ_NORMAL, Cpu::IRQ_SRC_APU_FRAME);
    if (dmc.irqGenerated && (cpu.irqLines & Cpu::IRQ_SRC_DMC) == 0)
        cpu.requestIrq(Cpu::IRQ_NORMAL, Cpu::IRQ_SRC_DMC);
}

void Apu::checkCall(int32_t nCycles) {
    pendingCycles -= nCycles;
    if ((irqLinesHeld & ~cpu.irqLines) != 0) {
        reassertIrqs();
        cyclesToEvent = cyclesToChange;
    }
    const int32_t waiting = pendingCycles + nCycles;
    if (waiting < cyclesToEvent) {
        pendingCycles = waiting;
        lastCallCycles = nCycles;
        return;
    }
    clockEvent(nCycles);
    lastCallCycles = nCycles;
}

void Apu::clockEvent(int32_t nCycles) {
    // A level changes in this call: the counted cycles (in which nothing happens) first, then
    // this call on its own, so the new level covers this call's cycles only.
    flushPending();
    advance(nCycles);
    updateEventDistance();
}

void Apu::makePairs() {
    // The held-back cycles hold no level change: each pair's stretch, from the last pair point
    // (or the last processed call) to the next, is one step, as when the call reaching it ran.
    // Each step runs exactly to the next pair point, which it always reaches.
    int32_t toSample = (sampleTimerMax - sampleTimer + 1023) >> 10;
    if (extraCycles < toSample) return;
    // The first pair also averages the cycles processed since the last one.
    extraCycles -= toSample;
    clockChannels(toSample);
    sampleTimer += toSample << 10;
    sample();
    sampleTimer -= sampleTimerMax;
    toSample = (sampleTimerMax - sampleTimer + 1023) >> 10;
    if (extraCycles < toSample) return;

    // Every further pair covers its own cycles alone, and nothing on the way changes a level
    // except the noise and DMC channels (which sum their own) and the triangle's interpolation:
    // the squares' averages are their levels, the triangle's its interpolated value, the same
    // values the general step's sums and divisions give. No sequencer tick falls on the way.
    const int32_t sq1 = square1.sampleValue << 4;
    const int32_t sq2 = square2.sampleValue << 4;
    const int32_t squaresL = squareMix(sq1, sq2, stereoPosLSquare1, stereoPosLSquare2);
    const int32_t squaresR = squareMix(sq1, sq2, stereoPosRSquare1, stereoPosRSquare2);
    const bool noiseQuiet = noise.quiet();
    int32_t quietCycles = 0;
    do {
        extraCycles -= toSample;
        int32_t dmcSum = 0;
        dmc.clockTimer(toSample, dmcSum);
        if (triangle.progTimerMax > 0) triangle.clockTimer(toSample);
        square1.clockTimer(toSample);
        square2.clockTimer(toSample);
        if (noiseQuiet) {
            quietCycles += toSample;
        } else {
            noise.clockTimer(toSample);
        }
        advanceSequencer(toSample);
        if (triangle.sampleCondition) triValue = triangleLevel();
        sampleTimer += (toSample << 10) - sampleTimerMax;
        emitPair(squaresL, squaresR, triValue, average(dmcSum << 4, toSample, countReciprocal));
        toSample = (sampleTimerMax - sampleTimer + 1023) >> 10;
    } while (extraCycles >= toSample);
    if (noiseQuiet) noise.advanceQuiet(quietCycles);
}

void Apu::flushPending() {
    if (pendingCycles > 0) { // held-back cycles alone reach no pair point
        extraCycles += pendingCycles;
        pendingCycles = 0;
        makePairs();
    }
    // The cycles past the last pair point are one step of their own, unless the last call made
    // that pair: that call holds them back for the next one (they are fewer than its cycles).
    if (extraCycles > 0 && extraCycles >= lastCallCycles) advance(0);
}

void Apu::endFrame() {
    const int32_t toSample = (sampleTimerMax - sampleTimer + 1023) >> 10;
    if (pendingCycles + extraCycles < toSample) return;
    // The counted cycles become held-back ones; every event stays as far away as it was.
    cyclesToChange -= pendingCycles;
    extraCycles += pendingCycles;
    pendingCycles = 0;
    makePairs();
    if (cyclesToEvent != std::numeric_limits<int32_t>::min()) cyclesToEvent = cyclesToChange;
}

void Apu::sync() {
    flushPending();
    updateEventDistance();
}

void Apu::updateEventDistance() {
    // The smallest n for which a call of n cycles (plus the held-back ones) reaches an event
    // that changes a level; output pairs are made on the way (makePairs).
    int32_t d = cyclesToSequencerAction();
    // The DMC sums its level itself; only the bit that ends a byte while a byte is to be
    // fetched (the buffer moves to the shifter, or an empty buffer waits) is an event.
    if (dmc.dmaFrequency > 0 && dmc.playLengthCounter > 0 && (dmc.sampleBufferFull || !dmc.fetchPending))
        d = std::min(d, dmc.cyclesToByteEnd());
    // A square's steps matter only where they change its level (two of a duty cycle's eight,
    // none while it is silent).
    d = std::min({d, square1.cyclesToLevelChange(), square2.cyclesToLevelChange()});
    // The triangle's interpolated level runs on without a jump across its steps (and Apu holds
    // it while the channel is silent), so it is sampled wherever cycles are processed; the noise
    // channel sums its level cycle by cycle itself. Neither needs an event.
    cyclesToChange = d - extraCycles;
    cyclesToEvent = cyclesToChange;
    holdIrqLines();
}

void Apu::holdIrqLines() {
    // The CPU keeps these lines asserted when it takes the interrupt. A line that the CPU lacks
    // (a state set outright) is asserted again by the next call (checkCall).
    irqLinesHeld = wantedIrqLines();
    constexpr uint32_t OURS = Cpu::IRQ_SRC_APU_FRAME | Cpu::IRQ_SRC_DMC;
    cpu.heldIrqLines = (cpu.heldIrqLines & ~OURS) | irqLinesHeld;
    if ((irqLinesHeld & ~cpu.irqLines) != 0) cyclesToEvent = std::numeric_limits<int32_t>::min();
}

inline int32_t Apu::triangleLevel() {
    // Interpolate within the current 16-unit step as the timer counts down (the count is at
    // most 2048, the period at most 2048: the reciprocal is exact here).
    const int32_t divisor = triangle.progTimerMax + 1;
    if (divisor != triDivisor) {
        triDivisor = divisor;
        triReciprocal = reciprocal(static_cast<uint32_t>(divisor));
    }
    int32_t t = divide(std::max(triangle.progTimerCount, 0) << 4, triReciprocal);
    if (t > 16) t = 16;
    if (triangle.triangleCounter >= 16) t = 16 - t;
    return t + triangle.sampleValue;
}

inline void Apu::accumulateLevels(int32_t cycles) {
    if (triangle.sampleCondition) triValue = triangleLevel();
    smpTriangle += triValue * cycles;
    smpSquare1 += square1.sampleValue * cycles;
    smpSquare2 += square2.sampleValue * cycles;
    accCount += cycles;
}

void Apu::advance(int32_t nCycles) {
    // Never run past the next sample point, so one call makes at most one output pair.
    int32_t n = nCycles + extraCycles;
    const int32_t room = sampleTimerMax - sampleTimer;
    if ((n << 10) > room) {
        extraCycles = ((n << 10) - room) >> 10;
        n -= extraCycles;
    } else {
        extraCycles = 0;
    }

    clockChannels(n);
    sampleTimer += n << 10;
    if (sampleTimer >= sampleTimerMax) {
        sample();
        sampleTimer -= sampleTimerMax;
    }
    // A sequencer step in the held-back cycles is not held back: it falls on its own cycle.
    if (extraCycles > 0 && extraCycles >= cyclesToSequencerAction()) {
        const int32_t rest = extraCycles;
        extraCycles = 0;
        advance(rest);
    }
}

inline void Apu::clockTimers(int32_t n) {
    dmc.clockTimer(n, smpDmc); // the output unit runs whether or not a sample plays
    if (triangle.progTimerMax > 0) triangle.clockTimer(n);
    square1.clockTimer(n);
    square2.clockTimer(n);
    noise.clockTimer(n);
    accumulateLevels(n);
}

inline void Apu::clockChannels(int32_t n) {
    // The sequencer's actions inside the stretch fall on their own cycles.
    for (int32_t k = cyclesToSequencerAction(); k <= n; k = cyclesToSequencerAction()) {
        clockTimers(k);
        advanceSequencer(k);
        sequencerAction();
        n -= k;
    }
    if (n > 0) {
        clockTimers(n);
        advanceSequencer(n);
    }
}

void Apu::accSample(int32_t cycles) {
    accumulateLevels(cycles);
    smpDmc += dmc.sample * cycles; // the clocking lets the DMC sum its own level
}

// One step of the high-pass filter (pole 1 - 1/1024) that removes the DC offset of the mix.
// The state runs with 10 more bits than the output: at game volume the leak, accum / 1024, is only
// about one output unit, so rounding it in output units (as a plain shift does) leaves a DC offset
// of a few thousandths of full scale and lets a residue below 1024 stand for ever. The leak rounds
// away from zero, so silence settles at exactly 0. `accum` keeps the rounded output (the value the
// snapshot records), `fraction` the rest (0 after a reset; the hidden state carries it).
static inline int32_t highPass(int32_t value, int32_t& prev, int32_t& accum, int32_t& fraction) {
    int64_t state = (static_cast<int64_t>(accum) << 10) + fraction;
    state += static_cast<int64_t>(value - prev) << 10;
    // The leak, state / 1024 rounded away from zero, without a branch on the sign (a signal near
    // zero changes it from pair to pair).
    const int64_t sign = state >> 63; // 0 or -1
    const int64_t leak = ((((state ^ sign) - sign) + 1023) >> 10 ^ sign) - sign;
    state -= leak;
    prev = value;
    const int64_t out = (state + 512) >> 10;
    accum = static_cast<int32_t>(out);
    fraction = static_cast<int32_t>(state - (out << 10));
    return accum;
}

void Apu::sample() {
    if (accCount > 0) {
        // All sums are non-negative, so these quotients are the floors of the averages.
        smpSquare1 = average(smpSquare1 << 4, accCount, countReciprocal);
        smpSquare2 = average(smpSquare2 << 4, accCount, countReciprocal);
        smpTriangle = average(smpTriangle, accCount, countReciprocal);
        smpDmc = average(smpDmc << 4, accCount, countReciprocal);
        accCount = 0;
    } else {
        smpSquare1 = square1.sampleValue << 4;
        smpSquare2 = square2.sampleValue << 4;
        smpTriangle = triangle.sampleValue;
        smpDmc = dmc.sample << 4;
    }
    emitPair(squareMix(smpSquare1, smpSquare2, stereoPosLSquare1, stereoPosLSquare2),
             squareMix(smpSquare1, smpSquare2, stereoPosRSquare1, stereoPosRSquare2), smpTriangle, smpDmc);
    smpSquare1 = smpSquare2 = smpTriangle = smpDmc = 0;
}

inline int32_t Apu::squareMix(int32_t sq1, int32_t sq2, int32_t w1, int32_t w2) const {
    const int32_t i =
        std::clamp((sq1 * w1 + sq2 * w2) >> 8, 0, static_cast<int32_t>(square_table.size()) - 1);
    return square_table[i];
}

inline void Apu::emitPair(int32_t squaresL, int32_t squaresR, int32_t tri, int32_t dmcLevel) {
    if (!mixPairs) [[unlikely]] {
        noise.accValue = noise.sampleValue;
        noise.accCount = 1;
        return;
    }
    const int32_t smpNoise = noise.accCount > 0
                                 ? average(noise.accValue << 4, noise.accCount, countReciprocal)
                                 : noise.sampleValue << 4;
    noise.accValue = smpNoise >> 4;
    noise.accCount = 1;

    // The right side's weights are the master volume less the left's (updateStereoPos): its sum
    // is the master volume's share of all three less the left's sum.
    const int32_t t3 = 3 * tri, n2 = 2 * smpNoise;
    const int32_t sumL = t3 * stereoPosLTriangle + n2 * stereoPosLNoise + dmcLevel * stereoPosLDMC;
    const int32_t sumR = masterVolume * (t3 + n2 + dmcLevel) - sumL;
    constexpr int32_t LAST = static_cast<int32_t>(std::tuple_size_v<decltype(tnd_table)>) - 1;
    const int32_t valueL = squaresL + tnd_table[std::clamp(sumL >> 8, 0, LAST)] - dcValue;
    const int32_t valueR = squaresR + tnd_table[std::clamp(sumR >> 8, 0, LAST)] - dcValue;

    const int32_t outL = highPass(valueL, prevSampleL, smpAccumL, accumFractionL);
    const int32_t outR = highPass(valueR, prevSampleR, smpAccumR, accumFractionR);

    if (outL > maxSample) maxSample = outL;
    if (outL < minSample) minSample = outL;

    const auto& onAudioSample = nes.opts->onAudioSample;
    if (onAudioSample && !nes.quiet) onAudioSample(outL * 0.000030517578125, outR * 0.000030517578125);
}

// ---------------------------------------------------------------------------------------------
// Tables and panning

void Apu::setPanning(const std::array<int32_t, 5>& pos) {
    panning = pos;
    updateStereoPos();
}

void Apu::setMasterVolume(int32_t value) {
    masterVolume = std::clamp(value, 0, 256);
    updateStereoPos();
}

void Apu::updateStereoPos() {
    auto left = [&](int c) { return (panning[c] * masterVolume) >> 8; };
    stereoPosLSquare1 = left(0);
    stereoPosLSquare2 = left(1);
    stereoPosLTriangle = left(2);
    stereoPosLNoise = left(3);
    stereoPosLDMC = left(4);
    stereoPosRSquare1 = masterVolume - stereoPosLSquare1;
    stereoPosRSquare2 = masterVolume - stereoPosLSquare2;
    stereoPosRTriangle = masterVolume - stereoPosLTriangle;
    stereoPosRNoise = masterVolume - stereoPosLNoise;
    stereoPosRDMC = masterVolume - stereoPosLDMC;
}

void Apu::initLengthLookup() {
    lengthLookup = {10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
                    12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30};
}

void Apu::initDmcFrequencyLookup() {
    dmcFreqLookup = {3424, 3040, 2720, 2560, 2288, 2032, 1808, 1712,
                     1520, 1280, 1136, 1024, 848,  672,  576,  432};
}

void Apu::initNoiseWavelengthLookup() {
    noiseWavelengthLookup = {4, 8, 16, 32, 64, 96, 128, 160, 202, 254, 380, 508, 762, 1016, 2034, 4068};
}

void Apu::initDACtables() {
    // Entry 0 is silence; it is set outright rather than left to a division by zero.
    square_table[0] = 0;
    for (size_t i = 1; i < square_table.size(); ++i) {
        square_table[i] = static_cast<int32_t>(
            std::floor(95.52 / (8128.0 / (static_cast<double>(i) * 0.0625) + 100.0) * 0.98411 * 50000.0));
    }
    tnd_table[0] = 0;
    for (size_t i = 1; i < tnd_table.size(); ++i) {
        tnd_table[i] = static_cast<int32_t>(
            std::floor(163.67 / (24329.0 / (static_cast<double>(i) * 0.0625) + 100.0) * 0.98411 * 50000.0));
    }
    dacRange = *std::max_element(square_table.begin(), square_table.end()) +
               *std::max_element(tnd_table.begin(), tnd_table.end());
    dcValue = dacRange / 2;
}

// ---------------------------------------------------------------------------------------------
// Snapshot record

int32_t Apu::legacySequencerCycle() const {
    // Earlier versions kept the last step (derivedFrameCounter) and the half cycles since it
    // (masterFrameCounter) of four equal steps of 7457.5 cycles; the nearest cycle of the exact
    // sequence stands for that.
    static constexpr int32_t FOUR_STEP_AT[] = {7457, 14913, 22371, 0, 0};
    static constexpr int32_t FIVE_STEP_AT[] = {0, 7457, 14913, 22371, 29829};
    const int32_t step = std::clamp(derivedFrameCounter, 0, 4);
    const int32_t at = (countSequence == 0 ? FOUR_STEP_AT : FIVE_STEP_AT)[step] + (masterFrameCounter >> 1);
    return std::clamp(at, 0, (countSequence == 0 ? FOUR_STEP_PERIOD : FIVE_STEP_PERIOD) - 1);
}

std::optional<std::vector<uint8_t>> Apu::ToBytes() {
    sync();
    return RecordCodec::WriteRecord([&](RecordWriter& w) {
        using S = RecordCodec;
        S::Write(w, sampleRate);
        S::Write(w, sampleTimerMax);
        S::Write(w, frameTime);
        S::Write(w, sampleTimer);
        S::Write(w, masterFrameCounter);
        S::Write(w, derivedFrameCounter);
        S::Write(w, countSequence);
        S::Write(w, sampleCount);
        S::Write(w, initCounter);
        S::Write(w, frameIrqEnabled);
        S::Write(w, initingHardware);
        S::Write(w, square1);
        S::Write(w, square2);
        S::Write(w, triangle);
        S::Write(w, noise);
        S::Write(w, dmc);
        S::Write(w, accCount);
        S::Write(w, smpSquare1);
        S::Write(w, smpSquare2);
        S::Write(w, smpTriangle);
        S::Write(w, smpDmc);
        S::Write(w, frameIrqEnabled);
        S::Write(w, frameIrqCounterMax);
        S::Write(w, channelEnableValue);
        S::Write(w, startedPlaying);
        S::Write(w, prevSampleL);
        S::Write(w, prevSampleR);
        S::Write(w, smpAccumL);
        S::Write(w, smpAccumR);
        S::Write(w, maxSample);
        S::Write(w, minSample);
    });
}

void Apu::readRecord(RecordReader& r) {
    using S = RecordCodec;
    auto channel = [&](Serializable& c) {
        if (!S::Read(r, c)) throw RecordError("TEMO: damaged sound channel record!");
    };
    S::Read(r, sampleRate);
    S::Read(r, sampleTimerMax);
    S::Read(r, frameTime);
    setHostTiming(); // the host side of the timing comes from this machine's options, not the file
    S::Read(r, sampleTimer);
    updateChannelEnable(0); // the channel records below restore what this clears
    S::Read(r, masterFrameCounter);
    S::Read(r, derivedFrameCounter);
    S::Read(r, countSequence);
    S::Read(r, sampleCount);
    S::Read(r, initCounter);
    S::Read(r, frameIrqEnabled);
    S::Read(r, initingHardware);
    derivedFrameCounter = countSequence == 0 ? 4 : 0; // the stored step is the hidden state's
    channel(square1);
    channel(square2);
    channel(triangle);
    channel(noise);
    channel(dmc);
    S::Read(r, accCount);
    S::Read(r, smpSquare1);
    S::Read(r, smpSquare2);
    S::Read(r, smpTriangle);
    S::Read(r, smpDmc);
    S::Read(r, frameIrqEnabled);
    S::Read(r, frameIrqCounterMax);
    S::Read(r, channelEnableValue);
    S::Read(r, startedPlaying);
    S::Read(r, prevSampleL);
    S::Read(r, prevSampleR);
    S::Read(r, smpAccumL);
    S::Read(r, smpAccumR);
    S::Read(r, maxSample);
    S::Read(r, minSample);
    sanitize();
    pendingCycles = 0; // counted for the state being replaced
    lastCallCycles = std::numeric_limits<int32_t>::max();
    accumFractionL = accumFractionR = 0;
    updateEventDistance();
}

bool Apu::FromBytes(std::span<const uint8_t> aData) {
    // Read the record into a spare unit first, so that a damaged record leaves this one as it was.
    {
        Apu spare(nes);
        if (!RecordCodec::ReadRecord(aData, [&](RecordReader& r) { spare.readRecord(r); })) return false;
    }
    return RecordCodec::ReadRecord(aData, [&](RecordReader& r) { readRecord(r); });
}

// Keep every counter of a restored record inside the range the clocking code relies on: periods
// positive, positions inside their period, accumulators far from overflow.
void Apu::sanitize() {
    sampleTimerMax = std::clamp(sampleTimerMax, 1024, 1024 * 2000000);
    sampleTimer = std::clamp(sampleTimer, 0, sampleTimerMax - 1);
    frameTime = std::clamp(frameTime, 1, 1 << 24);
    masterFrameCounter = std::clamp(masterFrameCounter, 0, frameTime - 1);
    countSequence &= 1;
    frameIrqCounterMax = countSequence == 0 ? 4 : 5;
    derivedFrameCounter = countSequence == 0 ? 4 : 0;
    // The start-up hold of earlier versions is gone: a record that holds one runs at once.
    initCounter = 0;
    initingHardware = false;
    frameCounterWriteDelay = 0;
    frameCounterWritePending = false;
    lastFrameCounterValue = (countSequence << 7) | (frameIrqEnabled ? 0 : 0x40);
    lengthClockSkipMask = lengthHaltOldMask = lengthHaltOldValue = 0;
    sequencerCycle = legacySequencerCycle();
    channelEnableValue &= 0xFFFF;
    accCount = std::clamp(accCount, 0, 1 << 16);
    smpSquare1 = std::clamp(smpSquare1, 0, 15 << 16);
    smpSquare2 = std::clamp(smpSquare2, 0, 15 << 16);
    smpTriangle = std::clamp(smpTriangle, 0, 256 << 16);
    smpDmc = std::clamp(smpDmc, 0, 127 << 16);
    constexpr int32_t LEVEL = 1 << 20; // far beyond any mixed value, far below overflow
    prevSampleL = std::clamp(prevSampleL, -LEVEL, LEVEL);
    prevSampleR = std::clamp(prevSampleR, -LEVEL, LEVEL);
    smpAccumL = std::clamp(smpAccumL, -LEVEL, LEVEL);
    smpAccumR = std::clamp(smpAccumR, -LEVEL, LEVEL);
}

void Apu::writeHiddenState(RecordWriter& w) const {
    using S = RecordCodec;
    for (int32_t v : {derivedFrameCounter, frameIrqCounter, triValue, extraCycles})
        S::Write(w, v);
    for (bool b : {frameIrqActive, frameClockNow, recordOutput})
        S::Write(w, b);
    for (const PulseChannel* sq : {&square1, &square2}) {
        for (int32_t v : {sq->sweepCounterMax, sq->sweepResult, sq->sampleValue})
            S::Write(w, v);
        S::Write(w, sq->envelope.start);
        S::Write(w, sq->updateSweepPeriod);
    }
    S::Write(w, noise.accValue);
    S::Write(w, noise.accCount);
    S::Write(w, noise.envelope.start);
    S::Write(w, dmc.hasSample);
    // The high-pass filter's state below output units (added later: optional on reading).
    S::Write(w, accumFractionL);
    S::Write(w, accumFractionR);
}

void Apu::readHiddenState(RecordReader& r) {
    // Every value must lie where the code that makes it keeps it; anything else is damage, and
    // the mixer's arithmetic relies on these ranges.
    auto in = [](int32_t v, int32_t lo, int32_t hi) {
        if (v < lo || v > hi) throw RecordError("EMU: snapshot sound state out of range");
        return v;
    };
    // The sequencer step runs 0 to frameIrqCounterMax - 1 (4: the four-step mode's start).
    const int32_t step = in(r.readInt32(), 0, 4);
    const int32_t irqCounter = in(r.readInt32(), 0, 0); // kept in the file, never changed
    // triangleLevel(): up to 16 above the channel's level (0 to 240, 15 after a reset).
    const int32_t tri = in(r.readInt32(), 0, 256);
    // A snapshot is taken after sync(): the held-back cycles lie before the next pair point.
    const int32_t extra = in(r.readInt32(), 0, MAX_PAIR_CYCLES - 1);
    const bool irqActive = r.readByte() != 0, clockNow = r.readByte() != 0, record = r.readByte() != 0;
    struct Sq {
        int32_t sweepMax, sweepResult, sample;
        bool envReset, updateSweep;
    } sq[2];
    for (Sq& q : sq) {
        q.sweepMax = in(r.readInt32(), 0, 7);    // bits 4-6 of the sweep register
        q.sweepResult = in(r.readInt32(), 0, 0); // kept in the file, never changed
        q.sample = in(r.readInt32(), 0, 15);     // the envelope's volume or 0
        q.envReset = r.readByte() != 0;
        q.updateSweep = r.readByte() != 0;
    }
    // The noise channel's sum since the last output pair, which leaves its average level (0 to
    // 15) over 1 cycle; each cycle after adds a level of 0 to 15, and a pair comes within
    // MAX_PAIR_CYCLES.
    const int32_t noiseAccValue = r.readInt32();
    const int32_t noiseAccCount = in(r.readInt32(), 1, MAX_PAIR_CYCLES);
    in(noiseAccValue, 0, 15 * noiseAccCount);
    const bool noiseEnvReset = r.readByte() != 0, hasSample = r.readByte() != 0;
    // highPass keeps the fraction in [-512, 511]; a trailer written before it was kept has none.
    int32_t fractionL = 0, fractionR = 0;
    if (!r.atEnd()) {
        fractionL = in(r.readInt32(), -512, 511);
        fractionR = in(r.readInt32(), -512, 511);
    }

    derivedFrameCounter = step;
    sequencerCycle = legacySequencerCycle(); // the timing array, when the snapshot has it, replaces this
    frameIrqCounter = irqCounter;
    triValue = tri;
    extraCycles = extra;
    frameIrqActive = irqActive && frameIrqEnabled; // earlier versions hid an inhibited flag
    frameClockNow = clockNow;
    recordOutput = record;
    PulseChannel* squares[2] = {&square1, &square2};
    for (int i = 0; i < 2; ++i) {
        squares[i]->sweepCounterMax = sq[i].sweepMax;
        squares[i]->sweepResult = sq[i].sweepResult;
        squares[i]->sampleValue = sq[i].sample;
        squares[i]->envelope.start = sq[i].envReset;
        squares[i]->updateSweepPeriod = sq[i].updateSweep;
    }
    noise.accValue = noiseAccValue;
    noise.accCount = noiseAccCount;
    noise.envelope.start = noiseEnvReset;
    dmc.hasSample = hasSample;
    accumFractionL = fractionL;
    accumFractionR = fractionR;
    lastCallCycles = std::numeric_limits<int32_t>::max();
    updateEventDistance(); // held-back cycles and levels changed
}

} // namespace octopad

namespace octopad {

void Apu::writeTimingState(RecordWriter& w) const {
    using S = RecordCodec;
    w.writeByte(1); // version
    for (int32_t v : {sequencerCycle, frameCounterWriteDelay, frameCounterWriteValue, lastFrameCounterValue})
        S::Write(w, v);
    S::Write(w, frameCounterWritePending);
    for (uint32_t v : {lengthClockSkipMask, lengthHaltOldMask, lengthHaltOldValue})
        S::Write(w, static_cast<int32_t>(v));
    S::Write(w, dmc.sampleBuffer);
    S::Write(w, dmc.sampleBufferFull);
    S::Write(w, dmc.fetchPending);
}

void Apu::readTimingState(RecordReader& r) {
    if (r.readByte() != 1) throw RecordError("EMU: snapshot sound timing state of an unknown version");
    auto in = [](int32_t v, int32_t lo, int32_t hi) {
        if (v < lo || v > hi) throw RecordError("EMU: snapshot sound timing state out of range");
        return v;
    };
    // The sequencer restarts at the end of its period; a written value waits at most 4 cycles
    // past the held-back ones; $4017 keeps bits 6 and 7.
    const int32_t cycle =
        in(r.readInt32(), 0, (countSequence == 0 ? FOUR_STEP_PERIOD : FIVE_STEP_PERIOD) - 1);
    const int32_t delay = in(r.readInt32(), 0, FRAME_COUNTER_DELAY_ODD + MAX_PAIR_CYCLES);
    const int32_t value = r.readInt32();
    const int32_t last = r.readInt32();
    if ((value & ~0xC0) != 0 || (last & ~0xC0) != 0)
        throw RecordError("EMU: snapshot sound timing state out of range");
    const bool pending = r.readByte() != 0;
    if (pending != (delay > 0)) throw RecordError("EMU: snapshot sound timing state out of range");
    const int32_t skip = in(r.readInt32(), 0, 15), haltMask = in(r.readInt32(), 0, 15);
    const int32_t haltOld = in(r.readInt32(), 0, 15);
    const int32_t buffer = in(r.readInt32(), 0, 255);
    const bool full = r.readByte() != 0, fetching = r.readByte() != 0;
    if (full && fetching) throw RecordError("EMU: snapshot sound timing state out of range");

    sequencerCycle = cycle;
    frameCounterWriteDelay = delay;
    frameCounterWriteValue = value;
    lastFrameCounterValue = last;
    frameCounterWritePending = pending;
    lengthClockSkipMask = static_cast<uint32_t>(skip);
    lengthHaltOldMask = static_cast<uint32_t>(haltMask);
    lengthHaltOldValue = static_cast<uint32_t>(haltOld);
    dmc.sampleBuffer = buffer;
    dmc.sampleBufferFull = full;
    dmc.fetchPending = fetching;
    updateEventDistance();
}

} // namespace octopad
