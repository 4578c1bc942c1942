// The console's 6502 CPU (NMOS, no decimal mode), cycle by cycle: every cycle of an instruction
// is one bus access at its own cycle (the dummy reads of indexed and implied modes, the stack's
// dummy reads, the old-value write of read-modify-write instructions), counted in `clock`.
// The other units run behind and are caught up (NES::catchUp) when the CPU touches one of their
// registers or when one of them has an event due (nextEvent: a line end, the end of the frame,
// a sound unit event, a DMA stall). RAM below $2000 is served from mem here; other addresses go
// through nes.mapper; addresses nothing drives read as the last value on the data bus (openBus).
//
// Interrupts (how sources raise and withdraw them):
//   requestIrq(IRQ_NMI)                          an NMI edge: pending until the CPU takes it.
//   withdrawNmi()                                the edge is taken back before the CPU took it.
//   requestIrq(IRQ_RESET)                        the reset sequence runs before the next step.
//   requestIrq(IRQ_NORMAL, source)               asserts the IRQ line of one source (IRQ_SRC_*).
//   clearIrq(source)                             the source acknowledged its interrupt ($4015 read,
//                                                $4017 write with bit 6, the DMC flag clear, the
//                                                MMC3's $E000): its line is withdrawn.
//   The lines are polled before the last cycle of each instruction (so CLI, SEI and PLP act one
//   instruction late, RTI at once; a taken branch without a page crossing polls only before its
//   second cycle); an interrupt found there is taken after the instruction, as the 7-cycle
//   sequence with its real accesses. An NMI that arrives before the vector fetch of a BRK or IRQ
//   sequence takes it over. Taking the IRQ consumes every asserted source (the handler
//   acknowledges its devices; a device that fires again asserts again), except the lines in
//   heldIrqLines, which their device holds asserted until its flag is acknowledged. IRQ and NMI
//   push the status byte with bit 4 clear, BRK and PHP with it set.
//   irqRequested / irqType always describe what is pending (reset > NMI > normal IRQ).
//
// JAM opcodes: the step sets crash, sends "Game crashed, invalid opcode at address $..." through
// the status callback once and returns 2 cycles; every later step of a crashed CPU does nothing
// and returns 2, so a frame still ends. A frame loop stops stepping when crash is set.
#pragma once

#include "emulator/cpu/OpcodeTable.h"
#include "emulator/snapshot/Serializable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace octopad {

class NES;
class RecordReader;
class RecordWriter;

class Cpu : public Serializable {
    friend class CompactState; // copies the fields of the compact machine state

  public:
    static constexpr int32_t IRQ_NORMAL = 0;
    static constexpr int32_t IRQ_NMI = 1;
    static constexpr int32_t IRQ_RESET = 2;

    // Sources of the normal IRQ line (bit mask).
    static constexpr uint32_t IRQ_SRC_OTHER = 1u << 0;     // a source without a line of its own
    static constexpr uint32_t IRQ_SRC_APU_FRAME = 1u << 1; // the APU's frame counter
    static constexpr uint32_t IRQ_SRC_DMC = 1u << 2;       // the delta modulation channel
    static constexpr uint32_t IRQ_SRC_MAPPER = 1u << 3;    // the cartridge (MMC3 scanline counter, ...)

    static constexpr int32_t INTERRUPT_CYCLES = 7; // CPU cycles of an interrupt entry
    static constexpr int32_t JAM_CYCLES = 2;       // CPU cycles a crashed step reports
    // The constant that ANE and LXA OR into A before their AND (it varies between chips).
    static constexpr int32_t ANE_MAGIC = 0xFF;

    explicit Cpu(NES& aOtherNes);

    NES& nes;
    std::array<uint8_t, 0x10000> mem; // CPU address space image, one byte per address
    int32_t REG_ACC = 0;
    int32_t REG_X = 0;
    int32_t REG_Y = 0;
    int32_t REG_SP = 0x1FF;      // 0x100 + the 8-bit stack pointer
    int32_t REG_PC = 0x7FFF;     // address of the next opcode minus 1, always 16 bits
    int32_t REG_PC_NEW = 0x7FFF; // kept in the record, not otherwise used
    int32_t REG_STATUS = 0x28;   // kept in the record, not otherwise used
    int32_t F_CARRY = 0;
    int32_t F_DECIMAL = 0;
    int32_t F_INTERRUPT = 1;
    int32_t F_INTERRUPT_NEW = 1;
    int32_t F_OVERFLOW = 0;
    int32_t F_SIGN = 0;
    int32_t F_ZERO = 1; // last result that sets Z: Z is set when this is 0
    int32_t F_NOTUSED = 1;
    int32_t F_NOTUSED_NEW = 1;
    int32_t F_BRK = 1;
    int32_t F_BRK_NEW = 1;
    std::array<int32_t, 256> opdata; // the packed opcode table
    // CPU cycles of a plain stall still to come (only a snapshot of an earlier version holds one:
    // its DMA had copied at once): the next read cycle is held for them while the other units
    // run on.
    int32_t cyclesToHalt = 0;
    // DMA. Sprite DMA ($4014) and the DMC's sample fetches halt the CPU on its next read cycle
    // and run cycle by cycle on the get (odd) and put (even) cycles: sprite DMA takes a halt
    // cycle, an alignment cycle when needed, then 256 reads of page oamDmaPage on get cycles and
    // writes to $2004 on put cycles; a DMC fetch takes a halt cycle, a dummy cycle, alignment to
    // a get cycle and the read. Both share cycles (the DMC's halt and dummy overlap sprite DMA,
    // its read takes the place of one sprite read). The halted cycles read the address the CPU
    // was about to read (registers see those reads; back-to-back reads of $4016/$4017 clock the
    // joypad once). The snapshot keeps this in the CPU's bus state.
    bool oamDmaPending = false; // a $4014 write waits for the next read cycle
    int32_t oamDmaPage = 0;     // its page
    bool dmcDmaPending = false; // the DMC wants a byte
    int32_t dmcDmaAddress = 0;  // from here
    int64_t dmcDmaCycle = 0;    // no halt before this cycle
    void startOamDma(int32_t page) {
        oamDmaPending = true;
        oamDmaPage = page & 0xFF;
        nextEvent = clock;
    }
    void requestDmcDma(int32_t address, int64_t earliest) {
        dmcDmaPending = true;
        dmcDmaAddress = address & 0xFFFF;
        dmcDmaCycle = earliest;
        if (earliest < nextEvent) nextEvent = earliest;
    }
    void cancelDmcDma() { dmcDmaPending = false; }
    // The reset button: the reset sequence runs before the next step (S drops by 3, I is set);
    // RAM, A, X and Y keep their values, a crashed CPU runs again.
    void resetButton();
    bool crash = false;           // a JAM opcode stopped the CPU (cleared by reset)
    bool irqRequested = false;    // an interrupt request is pending
    int32_t irqType = IRQ_NORMAL; // kind of the pending request
    uint32_t irqLines = 0;        // normal IRQ sources asserting (IRQ_SRC_* mask)
    // Sources whose line a device holds asserted for as long as its flag is up (the sound unit's
    // frame and DMC flags): taking the IRQ leaves them asserted, so an unacknowledged flag
    // interrupts again as soon as I is clear. Host-side, kept by the device, not saved.
    uint32_t heldIrqLines = 0;

    // Bus state. clock counts the CPU cycles since power-on; the units are caught up to it.
    int64_t clock = 0;
    int64_t nextEvent = 0;      // the cycle at which the next access must call the units first
    int32_t openBus = 0;        // the last value on the data bus
    bool takeInterrupt = false; // the last poll found an interrupt: it is taken after the instruction
    // One bus access as the CPU made it (for tests and tools that watch the bus).
    struct BusAccess {
        int32_t address;
        bool write;
        int32_t value;
        bool operator==(const BusAccess&) const = default;
    };
    // When set, every bus access is appended here. Host-side, not saved.
    std::vector<BusAccess>* busLog = nullptr;
    // Iterations of idle waits skipped so far (a statistic; host-side, not saved).
    uint64_t idleIterationsSkipped = 0;
    // Called before every instruction with the CPU and the cycle it starts at, when set (traces;
    // the idle-wait fast path reports each iteration it skips). Host-side, not saved.
    std::function<void(const Cpu&, int64_t)> onInstruction;
    // Idle waits (JMP *, or a load, BIT or compare of memory with a branch back to it) advance
    // straight to the next event by whole iterations, exactly as running them would, unless
    // Options::skipIdleWaits is off.
    bool idleCandidate = false; // the last instruction jumped or branched back: a wait may start

    void reset();
    // One step: a pending interrupt or reset sequence, then one instruction. Returns CPU cycles
    // (never 0), DMA stalls that fell into the step included.
    int32_t emulate();
    // The interrupt part of a step alone (for tracers that print the state after the entry):
    // returns the sequence's cycles, 0 when none was pending.
    int32_t serviceInterrupt();
    // Runs instructions until *stop becomes true (the frame's end) or the CPU crashes.
    void run(const bool& stop);

    // Accesses without bus timing (tests, tools, the DMC fetch path): as a read or write at the
    // current cycle would do them.
    int32_t load(int32_t addr);
    int32_t load16bit(int32_t addr);
    void write(int32_t addr, int32_t val);
    void push(int32_t value);
    int32_t pull();

    void requestIrq(int32_t type, uint32_t source = IRQ_SRC_OTHER);
    void clearIrq(uint32_t source);
    // Takes back an NMI edge not yet taken (the picture unit's races at the vertical blank's
    // start), along with the poll's decision to take it.
    void withdrawNmi() {
        if (!irqRequested || irqType != IRQ_NMI) return;
        updatePending();
        takeInterrupt = irqLines != 0 && F_INTERRUPT == 0;
    }

    void stackWrap() { REG_SP = (REG_SP & 0xFF) | 0x100; }
    static bool pageCrossed(int32_t addr1, int32_t addr2) { return ((addr1 ^ addr2) & 0xFF00) != 0; }
    int32_t getStatus() const;
    void setStatus(int32_t st);

    // Record: mem, cyclesToHalt, irqRequested, registers, flags, opdata, crash, irqType, then the
    // IRQ lines as an optional trailing field (absent in older records).
    // A restored stall above this many CPU cycles cannot come from a running machine (only an
    // earlier version's snapshot holds one: its sprite DMA added 514, a DMC fetch 4); FromBytes
    // refuses it.
    static constexpr int32_t MAX_RESTORED_HALT = 0x10000;
    std::optional<std::vector<uint8_t>> ToBytes() override;
    bool FromBytes(std::span<const uint8_t> aData) override;
    // The bus state that the record above lacks (the cycle count, the data bus, the latched
    // interrupt decision), for the machine snapshot's trailing record: one versioned byte array.
    // readBusState checks every value and raises RecordError before it changes anything.
    void writeBusState(RecordWriter& w) const;
    void readBusState(RecordReader& r);

    // The 8 KiB program page (image offset / 8192) whose bytes each CPU slot $8000, $A000, $C000,
    // $E000 holds, as the mapper's bank loads copied it; NO_ROM_PAGE when the slot holds anything
    // else. A compact machine state stores the page number instead of the bytes.
    static constexpr int32_t NO_ROM_PAGE = -1;
    std::array<int32_t, 4> romPageAt{NO_ROM_PAGE, NO_ROM_PAGE, NO_ROM_PAGE, NO_ROM_PAGE};

    // Reads from this address up are served from mem without the mapper: $6000 when the
    // mapper's loadsFromCpuMemory() says so, otherwise never (set at reset).
    int32_t directLoadFrom = 0x6000;

  private:
    template <int32_t OP> void exec(int32_t pc);
    void step();
    void interruptSequence(bool isBrk, int32_t pc);
    void resetSequence();
    void skipIdleWait();

    uint8_t read(int32_t addr);
    void writeBus(int32_t addr, int32_t val);
    void poll();
    __attribute__((noinline)) void busEvent(bool isRead, int32_t addr);
    void runDma(int32_t addr);
    void dmaRead(int32_t addr, int32_t& value);
    void haltedRead(int32_t addr, bool repeated);
    int64_t nextBusEvent() const;
    __attribute__((noinline, cold)) void jam(int32_t opaddr);
    __attribute__((noinline)) int32_t readSlow(int32_t addr);
    __attribute__((noinline)) void writeSlow(int32_t addr, int32_t val);
    void updatePending();
};

#define OCTOPAD_CPU_INLINE inline __attribute__((always_inline))

OCTOPAD_CPU_INLINE int32_t Cpu::load(int32_t addr) {
    addr &= 0xFFFF;
    if (addr < 0x2000) return mem[addr & 0x7FF];
    if (addr >= directLoadFrom) return mem[addr];
    return readSlow(addr);
}

OCTOPAD_CPU_INLINE int32_t Cpu::load16bit(int32_t addr) {
    return load(addr) | (load((addr + 1) & 0xFFFF) << 8);
}

OCTOPAD_CPU_INLINE void Cpu::write(int32_t addr, int32_t val) {
    addr &= 0xFFFF;
    if (addr < 0x2000) {
        mem[addr & 0x7FF] = static_cast<uint8_t>(val);
        return;
    }
    writeSlow(addr, val);
}

// The stack page is RAM, which the CPU serves itself.
OCTOPAD_CPU_INLINE void Cpu::push(int32_t value) {
    mem[REG_SP & 0x1FF] = static_cast<uint8_t>(value);
    REG_SP = ((REG_SP - 1) & 0xFF) | 0x100;
}

OCTOPAD_CPU_INLINE int32_t Cpu::pull() {
    REG_SP = ((REG_SP + 1) & 0xFF) | 0x100;
    return mem[REG_SP];
}

} // namespace octopad
