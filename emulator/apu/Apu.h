// The console's audio processing unit: decodes the sound registers $4000-$4017, runs the frame
// sequencer (length counters, sweeps, envelopes, the triangle's linear counter, the frame
// interrupt) at its CPU cycles, steps the five channels by the CPU cycles the machine catches it
// up by, and mixes their averaged levels into stereo pairs handed to Options::onAudioSample
// (doubles, the filtered mix divided by 32768, not clipped). Without sound (Options::emulateSound
// off) everything runs the same and only the mixing of pairs is skipped. Standard library only;
// runs on the machine's thread.
//
// The frame sequencer counts CPU cycles from its last restart (sequencerCycle). Four-step mode:
// quarter-frame clocks (envelopes, the triangle's linear counter) at 7457, 14913, 22371 and
// 29829, half-frame clocks (lengths, sweeps) with the second and the fourth, the frame flag set
// on 29828, 29829 and 29830 (unless inhibited), the restart at 29830. Five-step mode: quarters at
// 7457, 14913, 22371 and 37281, halves with the second and the last, no flag, the restart at
// 37282. A $4017 write restarts it 3 or 4 cycles after the write cycle (by the cycle's parity;
// the five-step mode then clocks a quarter and a half at once); its inhibit bit acts at once.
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

    // Power-on: every register 0, the channels silent, and the frame counter as after a $00 write
    // to $4017 that takes effect before the CPU's first instruction.
    void reset();
    // The reset button: $4015 cleared (the channels silenced), the frame flag cleared, the last
    // $4017 value written again (with its delay), the triangle's step back to 0, the DMC's level
    // ANDed with 1; the rest keeps its state.
    void resetButton();
    int32_t readReg(int32_t address);              // $4015 status read
    void writeReg(int32_t address, int32_t value); // $4000-$4013, $4015, $4017
    void updateChannelEnable(int32_t value);
    // Advances everything by nCycles CPU cycles; the machine's catch-up calls it (NES::catchUpSound).
    // Cycles without an event (a sequencer action, the end of a DMC byte that asks for a fetch, or
    // a square's duty step that changes its level; the noise and DMC channels sum their own
    // levels cycle by cycle, and the triangle's interpolated level has no jumps) are only counted
    // here and processed in one go with the call that reaches such an event, so every step,
    // interrupt and DMC fetch still falls on its own cycle. The output pairs of the counted cycles are made
    // then, or at the end of the frame (endFrame), in one loop: where a pair falls depends only on the cycle
    // count, and each pair's stretch of cycles is averaged exactly as when the call that reaches it makes it
    // (the triangle's level as of the end of each processed stretch).
    // The common case, an instruction that reaches no event, is one addition, one compare and the
    // call's length kept (the next event needs to know whether the last call made a pair). The
    // interrupt lines that this unit's flags hold stay asserted in the CPU (CPU::heldIrqLines)
    // when it takes the interrupt, so they need no check here. A line to assert (a flag just
    // raised, which the CPU sees a cycle later, or a state set outright) sends the next call to
    // the full check.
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
    // At most the cycles, counted as cyclesToNextEvent counts them, until the DMC asks the CPU's
    // DMA for a byte (only at the end of a byte while bytes remain, between register writes);
    // INT32_MAX when it cannot.
    int64_t cyclesToDmcRequest() const {
        if (dmc.dmaFrequency <= 0 || dmc.playLengthCounter <= 0 ||
            (!dmc.sampleBufferFull && dmc.fetchPending))
            return std::numeric_limits<int32_t>::max();
        return static_cast<int64_t>(dmc.cyclesToByteEnd()) - extraCycles - pendingCycles;
    }
    // Makes the output pairs of the counted cycles (the frame loop calls it at the end of a frame,
    // so every pair is out by the end of the frame it falls in).
    void endFrame();
    // Processes the counted cycles and recomputes the distance to the next event. Register
    // accesses and snapshots do it themselves; code that changes the fields directly calls it.
    void sync();
    void accSample(int32_t cycles);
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

    // For the delta modulation channel: a sample byte wanted (the CPU's DMA fetches it, halting
    // itself, no earlier than `delay` cycles from the unit's current cycle), the fetched byte
    // arriving (the machine catches the unit up to the fetch's cycle first), a wanted byte no
    // longer wanted, and the channel's interrupt flag changing.
    void dmcRequestFetch(int32_t address, int32_t delay);
    void dmcFetchDone(int32_t value);
    void dmcCancelFetch();
    void dmcIrqChanged(bool raised);
    // The cycle the sound unit has run to (the machine's catch-up keeps it).
    int64_t currentCycle() const;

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
    int32_t initCounter = 0;        // kept in the record (0), not otherwise used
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
    bool initingHardware = false;    // kept in the record (false), not otherwise used
    int32_t masterFrameCounter = 0;  // kept in the record: sequencerCycle's half cycles in the step
    int32_t derivedFrameCounter = 0; // kept in the record: the last sequencer step (4: restarted)
    int32_t countSequence = 0;       // 0 four steps, 1 five steps
    int32_t sampleTimer = 0;         // 1/1024 CPU cycle
    int32_t frameTime = 0;           // kept in the record: 14915 at 60 Hz, not otherwise used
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
    // Whether output pairs are mixed and handed out (the frame loop sets it from
    // Options::emulateSound; the timing runs either way). Host-side, not saved.
    bool mixPairs = true;
    int32_t maxSample = -500000;
    int32_t minSample = 500000;
    std::array<int32_t, 5> panning = {80, 170, 100, 150, 128}; // 0 right .. 256 left

    // The frame sequencer's exact timing (the snapshot's versioned frame-counter array).
    int32_t sequencerCycle = 0;            // CPU cycles since the sequencer's last restart
    int32_t frameCounterWriteDelay = 0;    // cycles until a written $4017 value acts (0: none waits)
    int32_t frameCounterWriteValue = 0;    // that value
    bool frameCounterWritePending = false; // a written $4017 value waits for its cycle
    int32_t lastFrameCounterValue = 0;     // the last value written to $4017 (a reset writes it again)
    uint32_t lengthClockSkipMask = 0;      // channels (bit 0 square 1 .. bit 3 noise) whose length
                                           // was loaded from 0 on the cycle of the next half clock
    uint32_t lengthHaltOldMask = 0;        // channels whose halt bit was written on that cycle
    uint32_t lengthHaltOldValue = 0;       // their halt state before that write (bit set: counting)
    // Sequencer cycle numbers of the steps, four- and five-step mode.
    static constexpr int32_t FOUR_STEP_PERIOD = 29830;
    static constexpr int32_t FIVE_STEP_PERIOD = 37282;
    // Where power-on and the reset button leave the sequencer: as after a $00 write (or the last
    // value, for a reset) that took effect this many cycles before the reset sequence ended.
    static constexpr int32_t POWER_ON_SEQUENCER_CYCLE = 0;
    // Cycles from a $4017 write to the sequencer's restart, by the write cycle's parity.
    static constexpr int32_t FRAME_COUNTER_DELAY_EVEN = 3;
    static constexpr int32_t FRAME_COUNTER_DELAY_ODD = 4;
    // cyclesToSequencerAction() at a register access on the half-frame clock's own cycle.
    static constexpr int32_t HALF_CLOCK_SAME_CYCLE = 1;
    // CPU cycles until the sequencer's next action (a step or a delayed $4017 write), at least 1.
    int32_t cyclesToSequencerAction() const {
        const int32_t c = sequencerCycle;
        int32_t next;
        if (c < 7457) {
            next = 7457;
        } else if (c < 14913) {
            next = 14913;
        } else if (c < 22371) {
            next = 22371;
        } else if (countSequence == 0) {
            next = c < 29828 ? 29828 : c + 1; // 29828, 29829, 29830
        } else {
            next = c < 37281 ? 37281 : 37282;
        }
        int32_t d = next - c;
        if (frameCounterWriteDelay > 0 && frameCounterWriteDelay < d) d = frameCounterWriteDelay;
        return d > 1 ? d : 1;
    }
    // True when the half-frame clock falls on the cycle of a register access made now.
    bool halfClockOnThisCycle() const;
    // The exact timing's state (the sequencer, the $4017 write waiting, the same-cycle length
    // rules, the DMC's buffer and fetch) for the snapshot's trailing record: one versioned byte
    // array after the CPU's bus state. readTimingState checks every value and raises RecordError
    // before it changes anything. Without it (an earlier snapshot) the sequencer's cycle is
    // derived from the record's step and the DMC's buffer starts empty.
    void writeTimingState(RecordWriter& w) const;
    void readTimingState(RecordReader& r);
    int32_t legacySequencerCycle() const;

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
    // output pairs are made on the way, see makePairs); INT32_MIN while a held interrupt line is
    // to be asserted again.
    int32_t cyclesToEvent = 0;
    int32_t cyclesToChange = 0; // the same, whatever the lines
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
    void reassertIrqs();
    void checkCall(int32_t nCycles); // the call's cycles are already in pendingCycles
    void holdIrqLines();             // irqLinesHeld and the CPU's held lines from the current state
    void clockEvent(int32_t nCycles);
    void advance(int32_t nCycles);        // the whole per-call work for nCycles
    inline void clockChannels(int32_t n); // advance without the pair point: n cycles of every unit
    inline void clockTimers(int32_t n);   // the channels' timers and levels alone
    void advanceSequencer(int32_t n) {    // n cycles that reach no sequencer action
        sequencerCycle += n;
        if (frameCounterWriteDelay > 0) frameCounterWriteDelay -= n;
    }
    void sequencerAction(); // the step or delayed write that is due now
    void quarterFrame();
    void halfFrame();
    void applyFrameCounterWrite(int32_t value);
    void writeChannel(int32_t address, int32_t value); // $4000-$4013
    void setFrameFlag();
    void flushPending();
    void makePairs(); // the pairs that the held-back cycles reach
    void updateEventDistance();
    void setHostTiming(); // sampleRate, sampleTimerMax and frameTime from the options
    void readRecord(RecordReader& r);
    void sanitize();
};

} // namespace octopad
