// The console's 6502 CPU (NMOS, no decimal mode) at instruction granularity. One emulate() call
// services a pending interrupt, then executes one instruction and returns the CPU cycles taken.
// RAM below $2000 is served from mem here; every other address goes through nes.mapper.
//
// Interrupts (how sources raise and withdraw them):
//   requestIrq(IRQ_NMI) / requestIrq(IRQ_RESET)  replace whatever is pending.
//   requestIrq(IRQ_NORMAL, source)               asserts the IRQ line of one source (IRQ_SRC_*).
//                                                The request stays pending while I is set and is
//                                                taken as soon as I is clear (also after an NMI).
//   clearIrq(source)                             the source acknowledged its interrupt ($4015 read,
//                                                $4017 write with bit 6, the DMC flag clear, the
//                                                MMC3's $E000): its request is withdrawn while it
//                                                is still unserviced.
//   Taking the IRQ consumes every asserted source (the handler acknowledges its devices; a device
//   that fires again asserts again), except the lines in heldIrqLines, which their device holds
//   asserted until its flag is acknowledged. NMI entry sets I. IRQ and NMI push the status byte with bit
//   4 clear, BRK and PHP with it set; every entry takes 7 cycles, counted in the step.
//   irqRequested / irqType always describe what is pending (reset > NMI > normal IRQ).
//
// Invalid opcodes: the step sets crash, sends "Game crashed, invalid opcode at address $..."
// through the status callback once and returns 2 cycles; every later step of a crashed CPU does
// nothing and returns 2, so a frame still ends. A frame loop stops stepping when crash is set.
#pragma once

#include "emulator/cpu/OpcodeTable.h"
#include "emulator/snapshot/Serializable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace octopad {

class NES;

class Cpu : public Serializable {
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

    explicit Cpu(NES& aOtherNes);

    NES& nes;
    std::array<int32_t, 0x10000> mem; // CPU address space image, one byte value per address
    int32_t REG_ACC = 0;
    int32_t REG_X = 0;
    int32_t REG_Y = 0;
    int32_t REG_SP = 0x1FF;      // 0x100 + the 8-bit stack pointer
    int32_t REG_PC = 0x7FFF;     // address of the next opcode minus 1, always 16 bits
    int32_t REG_PC_NEW = 0x7FFF; // program counter being built while an interrupt is entered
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
    int32_t cyclesToHalt = 0;        // CPU cycles of stall (DMA), consumed by the frame loop
    bool crash = false;              // an invalid opcode stopped the CPU (cleared by reset)
    bool irqRequested = false;       // an interrupt request is pending
    int32_t irqType = IRQ_NORMAL;    // kind of the pending request
    uint32_t irqLines = 0;           // normal IRQ sources asserting (IRQ_SRC_* mask)
    // Sources whose line a device holds asserted for as long as its flag is up (the sound unit's
    // frame and DMC flags): taking the IRQ leaves them asserted, so an unacknowledged flag
    // interrupts again as soon as I is clear. Host-side, kept by the device, not saved.
    uint32_t heldIrqLines = 0;

    void reset();
    // One step: a pending interrupt entry, then one instruction. Returns CPU cycles (never 0).
    int32_t emulate();
    // The interrupt part of a step alone (for tracers that print the state after the entry):
    // returns the entry's cycles, 0 when nothing was taken.
    int32_t serviceInterrupt();

    int32_t load(int32_t addr);
    int32_t load16bit(int32_t addr);
    void write(int32_t addr, int32_t val);
    void push(int32_t value);
    int32_t pull();

    void requestIrq(int32_t type, uint32_t source = IRQ_SRC_OTHER);
    void clearIrq(uint32_t source);
    void haltCycles(int32_t cycles) { cyclesToHalt += cycles; }

    // Interrupt entries; each returns the cycles it took (0 for an NMI the PPU has disabled).
    int32_t doIrq(int32_t status);
    int32_t doNonMaskableInterrupt(int32_t status);
    int32_t doResetInterrupt();

    void stackWrap() { REG_SP = (REG_SP & 0xFF) | 0x100; }
    static bool pageCrossed(int32_t addr1, int32_t addr2) { return ((addr1 ^ addr2) & 0xFF00) != 0; }
    int32_t getStatus() const;
    void setStatus(int32_t st);

    // Record: mem, cyclesToHalt, irqRequested, registers, flags, opdata, crash, irqType, then the
    // IRQ lines as an optional trailing field (absent in older records).
    // A restored DMA stall above this many CPU cycles cannot come from a running machine (sprite
    // DMA adds 513, a DMC fetch 4); FromBytes refuses it.
    static constexpr int32_t MAX_RESTORED_HALT = 0x10000;
    std::optional<std::vector<uint8_t>> ToBytes() override;
    bool FromBytes(std::span<const uint8_t> aData) override;

    // Reads from this address up are served from mem without the mapper: $4018 when the
    // mapper's loadsFromCpuMemory() says so, otherwise never (set at reset).
    int32_t directLoadFrom = 0x4018;

  private:
    using Handler = int32_t (*)(Cpu&, int32_t);
    template <int32_t OP> int32_t exec(int32_t opaddr);
    template <int32_t OP> static int32_t step(Cpu& cpu, int32_t opaddr);
    template <size_t... I> static constexpr std::array<Handler, 256> dispatchTable(std::index_sequence<I...>);
    static const std::array<Handler, 256> DISPATCH;

    int32_t execute();
    __attribute__((noinline, cold)) int32_t invalidOpcode(int32_t opaddr);
    __attribute__((noinline)) int32_t loadSlow(int32_t addr);
    __attribute__((noinline)) void writeSlow(int32_t addr, int32_t val);
    void updatePending();
};

#define OCTOPAD_CPU_INLINE inline __attribute__((always_inline))

OCTOPAD_CPU_INLINE int32_t Cpu::load(int32_t addr) {
    if (addr >= directLoadFrom) return mem[addr & 0xFFFF];
    if (addr < 0x2000) return mem[addr & 0x7FF];
    return loadSlow(addr);
}

OCTOPAD_CPU_INLINE int32_t Cpu::load16bit(int32_t addr) {
    addr &= 0xFFFF;
    if (addr < 0x1FFF) return mem[addr & 0x7FF] | (mem[(addr + 1) & 0x7FF] << 8);
    return load(addr) | (load((addr + 1) & 0xFFFF) << 8);
}

OCTOPAD_CPU_INLINE void Cpu::write(int32_t addr, int32_t val) {
    if (addr < 0x2000) {
        mem[addr & 0x7FF] = val & 0xFF;
        return;
    }
    writeSlow(addr, val);
}

// The stack page is RAM, which the CPU serves itself.
OCTOPAD_CPU_INLINE void Cpu::push(int32_t value) {
    mem[REG_SP & 0x1FF] = value & 0xFF;
    REG_SP = ((REG_SP - 1) & 0xFF) | 0x100;
}

OCTOPAD_CPU_INLINE int32_t Cpu::pull() {
    REG_SP = ((REG_SP + 1) & 0xFF) | 0x100;
    return mem[REG_SP];
}

} // namespace octopad
