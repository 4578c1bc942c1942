// The console's audio processing unit: decodes the sound registers $4000-$4017, runs the frame
// sequencer (length counters, sweeps, envelopes, the triangle's linear counter, the frame
// interrupt), steps the five channels by the CPU cycles of each instruction, and mixes their
// averaged levels into stereo pairs handed to Options::onAudioSample (doubles, the filtered mix
// divided by 32768, not clipped). Standard library only; runs on the machine's thread.
#pragma once

#include "emulator/apu/DmcChannel.h"
#include "emulator/apu/NoiseChannel.h"
#include "emulator/apu/PulseChannel.h"
#include "emulator/apu/TriangleChannel.h"
#include "emulator/cpu/Cpu.h"
#include "emulator/snapshot/Serializable.h"

#include <array>
#include <cstdint>
#include <limits>

namespace octopad {

class NES;
class RecordReader;
class RecordWriter;

class Apu : public Serializable {
    friend class CompactState; // copies the fields of the compact machine state

  public:
    static constexpr float CPU_FREQ_NTSC = 1789772.5f; // Hz
    // A bound on the CPU cycles of one output pair, ceil(sampleTimerMax / 1024): 224 at the
    // lowest sample rate the options take (8000 Hz) and 60 frames a second, and below this for
    // every frame rate up to some 17000 a second. The held-back cycles and the noise channel's
    // summed cycles never reach a pair's length.
    static constexpr int32_t MAX_PAIR_CYCLES = 1 << 16;

    explicit Apu(NES& aOtherNes);

    void reset();
    int32_t readReg(int32_t address);              // $4015 status read
    void writeReg(int32_t address, int32_t value); // $4000-$4013, $4015, $4017
    void resetCounter();
    void updateChannelEnable(int32_t value);
    // Advances everything by nCycles CPU cycles; the frame loop calls it after every instruction.
    // Cycles without an event that changes a level (a sequencer tick, the end of a DMC byte, or a
    // square's duty step that changes its level; the noise and DMC channels sum their own levels
    // cycle by cycle, and the triangle's interpolated level has no jumps) are only counted here
    // and processed in one go with the call that reaches such an event, so every tick, interrupt
    // and DMC stall still falls in the same instruction as when each call is processed on its
    // own. The output pairs of the counted cycles are made then, or at the end of the frame
    // (endFrame), in one loop: where a pair falls depends only on the cycle count, and each
    // pair's stretch of cycles is averaged exactly as when the call that reaches it makes it
    // (the triangle's level as of the end of each processed stretch).
    // The common case, an instruction that reaches no event, is one addition, one compare and the
    // call's length kept (the next event needs to know whether the last call made a pair). The
    // interrupt lines that this unit's flags hold stay asserted in the CPU (CPU::heldIrqLines)
    // when it takes the interrupt, so they need no check here. The start-up hold, and a line to
    // assert again, send calls to the full check.
    void clockFrameCounter(int32_t nCycles) {
        pendingCycles += nCycles;
        if (pendingCycles < cyclesToEvent) {
            lastCallCycles = nCycles;
            return;
        }
        checkCall(nCycles);
    }
    // How many more cycles a call must bring to reach the next event (at most 0 when the next
    // call processes one whatever its length).
    int64_t cyclesToNextEvent() const { return static_cast<int64_t>(cyclesToEvent) - pendingCycles; }
    // Makes the output pairs of the counted cycles (the frame loop calls it at the end of a frame,
    // so every pair is out by the end of the frame it falls in).
    void endFrame();
    // Processes the counted cycles and recomputes the distance to the next event. Register
    // accesses and snapshots do it themselves; code that changes the fields directly calls it.
    void sync();
    void accSample(int32_t cycles);
    void frameCounterTick();
    void sample();

    int32_t getLengthMax(int32_t value) const { return lengthLookup[(value >> 3) & 0x1F]; }
    int32_t getDmcFrequency(int32_t value) const {
        return (value >= 0 && value < 16) ? dmcFreqLookup[value] : 0;
    }
    int32_t getNoiseWaveLength(int32_t value) const {
        return (value >= 0 && value < 16) ? noiseWavelengthLookup[value] : 0;
    }
    void setPanning(const std::array<int32_t, 5>& pos);
    void setMasterVolume(int32_t value);
    void updateStereoPos();
    void initLengthLookup();
    void initDmcFrequencyLookup();
    void initNoiseWavelengthLookup();
    void initDACtables();

    // For the delta modulation channel: one sample byte through the memory map (the CPU stalls
    // 4 cycles for it), and its interrupt flag changing.
    int32_t dmcFetch(int32_t address);
    void dmcIrqChanged(bool raised);

    std::optional<std::vector<uint8_t>> ToBytes() override;
    bool FromBytes(std::span<const uint8_t> aData) override;

    NES& nes;
    PulseChannel square1;
    PulseChannel square2;
    TriangleChannel triangle;
    NoiseChannel noise;
    DmcChannel dmc;
    int32_t frameIrqCounter = 0;
    int32_t frameIrqCounterMax = 4; // steps in the frame sequence: 4 or 5
    int32_t initCounter = 2048;     // CPU cycles of the start-up hold
    int32_t channelEnableValue = 0;
    int32_t sampleRate = 44100; // Hz
    std::array<int32_t, 32> lengthLookup{};
    std::array<int32_t, 16> dmcFreqLookup{};         // eighths of a CPU cycle per DMC bit
    std::array<int32_t, 16> noiseWavelengthLookup{}; // CPU cycles per noise shift
    std::array<int32_t, 512> square_table{};
    std::array<int32_t, 3264> tnd_table{};
    bool frameIrqEnabled = false;
    bool frameIrqActive = false;
    bool frameClockNow = false;
    bool startedPlaying = false;
    bool recordOutput = false;
    bool initingHardware = false;
    int32_t masterFrameCounter = 0;  // half CPU cycles
    int32_t derivedFrameCounter = 0; // current step of the frame sequence
    int32_t countSequence = 0;       // 0 four steps, 1 five steps
    int32_t sampleTimer = 0;         // 1/1024 CPU cycle
    int32_t frameTime = 0;           // sequencer period, half CPU cycles (14915 at 60 Hz)
    int32_t sampleTimerMax = 0;      // output pair period, 1/1024 CPU cycle (41558 at 44100 Hz)
    int32_t sampleCount = 0;
    int32_t triValue = 0;
    int32_t smpSquare1 = 0;
    int32_t smpSquare2 = 0;
    int32_t smpTriangle = 0;
    int32_t smpDmc = 0;
    int32_t accCount = 0; // CPU cycles in the accumulators above
    int32_t prevSampleL = 0;
    int32_t prevSampleR = 0;
    int32_t smpAccumL = 0;
    int32_t smpAccumR = 0;
    int32_t dacRange = 0;
    int32_t dcValue = 0;
    int32_t masterVolume = 256; // 0..256
    int32_t stereoPosLSquare1 = 0;
    int32_t stereoPosLSquare2 = 0;
    int32_t stereoPosLTriangle = 0;
    int32_t stereoPosLNoise = 0;
    int32_t stereoPosLDMC = 0;
    int32_t stereoPosRSquare1 = 0;
    int32_t stereoPosRSquare2 = 0;
    int32_t stereoPosRTriangle = 0;
    int32_t stereoPosRNoise = 0;
    int32_t stereoPosRDMC = 0;
    int32_t extraCycles = 0; // CPU cycles held back for the next call (they lie past a sample point)
    int32_t maxSample = -500000;
    int32_t minSample = 500000;
    std::array<int32_t, 5> panning = {80, 170, 100, 150, 128}; // 0 right .. 256 left

    // State the sound record leaves out, or discards on reading (the frame sequencer's step),
    // that a restored machine needs to sound exactly as the saved one: the machine snapshot
    // carries it in its optional trailing record. readHiddenState checks every value and raises
    // RecordError before it changes anything.
    void writeHiddenState(RecordWriter& w) const;
    void readHiddenState(RecordReader& r);

  private:
    // Host-side state (not saved): cycles counted but not yet processed, the distance in cycles
    // from the processed state to the next event, and the triangle interpolation's divisor with
    // its reciprocal.
    Cpu& cpu; // the machine's CPU (built before this unit), for the interrupt lines
    int32_t pendingCycles = 0;
    // Counted cycles that reach the next event that changes a level (held-back ones included;
    // output pairs are made on the way, see makePairs); INT32_MIN during the start-up hold and
    // while a held interrupt line is to be asserted again.
    int32_t cyclesToEvent = 0;
    int32_t cyclesToChange = 0; // the same, outside the start-up hold
    // The last call's cycles (INT32_MAX when none came since the state was set outright). The
    // counted cycles past the last pair point are fewer than this exactly when that call made
    // the pair, i.e. when call-by-call processing would have no cycles of its own waiting.
    int32_t lastCallCycles = std::numeric_limits<int32_t>::max();
    uint32_t irqLinesHeld = 0; // wantedIrqLines() as of the last event or register access
    // The high-pass filter's state below output units, left and right (saved with the hidden
    // state: a restored machine must round exactly as the saved one).
    int32_t accumFractionL = 0;
    int32_t accumFractionR = 0;
    int32_t triDivisor = 0;
    uint64_t triReciprocal = 0;
    std::array<uint64_t, 1025> countReciprocal{}; // ceil(2^32 / n) for the averaging divisors

    // The IRQ lines this unit's raised flags hold asserted.
    uint32_t wantedIrqLines() const {
        return (frameIrqActive && frameIrqEnabled ? Cpu::IRQ_SRC_APU_FRAME : 0u) |
               (dmc.irqGenerated ? Cpu::IRQ_SRC_DMC : 0u);
    }
    inline void accumulateLevels(int32_t cycles); // accSample, inlined into the clocking
    inline int32_t triangleLevel();               // the sounding triangle's interpolated level
    // The mixer: the squares' part of one side from their averaged levels (times 16), and one
    // output pair from both sides' square parts, the triangle's and the DMC's averaged levels
    // (the noise channel's comes from its own sum) through the high-pass filter to the callback.
    inline int32_t squareMix(int32_t sq1, int32_t sq2, int32_t w1, int32_t w2) const;
    inline void emitPair(int32_t squaresL, int32_t squaresR, int32_t tri, int32_t dmcLevel);
    bool holdCycles(int32_t nCycles); // true while the start-up hold takes the cycles
    void reassertIrqs();
    void checkCall(int32_t nCycles); // the call's cycles are already in pendingCycles
    void holdIrqLines();             // irqLinesHeld and the CPU's held lines from the current state
    void clockEvent(int32_t nCycles);
    void advance(int32_t nCycles);        // the whole per-call work for nCycles
    inline void clockChannels(int32_t n); // advance without the pair point: n cycles of every unit
    void flushPending();
    void makePairs(); // the pairs that the held-back cycles reach
    void updateEventDistance();
    void setHostTiming(); // sampleRate, sampleTimerMax and frameTime from the options
    void readRecord(RecordReader& r);
    void sanitize();
};

} // namespace octopad
