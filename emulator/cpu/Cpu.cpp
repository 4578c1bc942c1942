// The 6502 CPU, one bus access per cycle. Each instruction is written out as the sequence of its
// accesses (read(), writeBus()); poll() stands before the last one, where the hardware samples
// its interrupt lines. Zero-page pointers wrap inside the zero page, JMP ($xxFF) takes its high
// byte from $xx00, indexed addresses wrap at $FFFF.
#include "emulator/cpu/Cpu.h"

#include "emulator/NES.h"
#include "emulator/mappers/Mapper.h"
#include "emulator/snapshot/RecordCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace octopad {

namespace {
const OpcodeTable& opcodeTable() {
    static const OpcodeTable table;
    return table;
}
constexpr std::array<int32_t, 256> FULL = OpcodeTable::fullTable();
} // namespace

Cpu::Cpu(NES& aOtherNes) : nes(aOtherNes) {
    mem.fill(0);
    opdata.fill(0xFF);
    reset();
}

void Cpu::reset() {
    // Power-on RAM: 0xFF with a few cleared bits in each 2 KB mirror; the rest of the map empty.
    std::fill(mem.begin(), mem.begin() + 0x2000, 0xFF);
    for (int32_t block = 0; block < 0x2000; block += 0x800) {
        mem[block + 0x008] = 0xF7;
        mem[block + 0x009] = 0xEF;
        mem[block + 0x00A] = 0xDF;
        mem[block + 0x00F] = 0xBF;
    }
    std::fill(mem.begin() + 0x2000, mem.end(), 0);
    romPageAt.fill(NO_ROM_PAGE);

    REG_ACC = REG_X = REG_Y = 0;
    REG_SP = 0x100; // the reset sequence takes 3 off: $FD
    REG_PC = REG_PC_NEW = 0x7FFF;
    REG_STATUS = 0x28;
    F_CARRY = 0;
    F_DECIMAL = 0;
    F_INTERRUPT = F_INTERRUPT_NEW = 1;
    F_OVERFLOW = 0;
    F_SIGN = 0;
    F_ZERO = 1;
    F_NOTUSED = F_NOTUSED_NEW = 1;
    F_BRK = F_BRK_NEW = 1;
    opdata = opcodeTable().opdata;
    cyclesToHalt = 0;
    crash = false;
    irqRequested = false;
    irqType = IRQ_NORMAL;
    irqLines = 0;
    clock = 0;
    nextEvent = 0;
    openBus = 0;
    takeInterrupt = false;
    oamDmaPending = dmcDmaPending = false;
    oamDmaPage = dmcDmaAddress = 0;
    dmcDmaCycle = 0;
    directLoadFrom = (!nes.mapper || nes.mapper->loadsFromCpuMemory()) ? 0x6000 : 0x10000;
}

void Cpu::resetButton() {
    crash = false;
    takeInterrupt = false;
    oamDmaPending = false;
    irqLines = 0;
    requestIrq(IRQ_RESET);
    nextEvent = clock;
}

// ----------------------------------------------------------------------------------------------
// Bus

OCTOPAD_CPU_INLINE uint8_t Cpu::read(int32_t addr) {
    if (clock >= nextEvent) [[unlikely]]
        busEvent(true, addr);
    int32_t v;
    if (addr < 0x2000) {
        v = mem[addr & 0x7FF];
        openBus = v;
    } else if (addr >= directLoadFrom) {
        v = mem[addr];
        openBus = v;
    } else {
        v = readSlow(addr);
    }
    if (busLog) [[unlikely]]
        busLog->push_back({addr, false, v});
    ++clock;
    return static_cast<uint8_t>(v);
}

OCTOPAD_CPU_INLINE void Cpu::writeBus(int32_t addr, int32_t val) {
    if (clock >= nextEvent) [[unlikely]]
        busEvent(false, addr);
    openBus = val & 0xFF;
    if (addr < 0x2000) {
        mem[addr & 0x7FF] = static_cast<uint8_t>(val);
    } else {
        writeSlow(addr, val);
    }
    if (busLog) [[unlikely]]
        busLog->push_back({addr, true, val & 0xFF});
    ++clock;
}

OCTOPAD_CPU_INLINE void Cpu::poll() {
    // The lines as they stand at the end of the second-to-last cycle.
    if (clock >= nextEvent) [[unlikely]]
        busEvent(false, -1);
    takeInterrupt = (irqRequested && irqType == IRQ_NMI) || (irqLines != 0 && F_INTERRUPT == 0);
}

int64_t Cpu::nextBusEvent() const {
    if (cyclesToHalt > 0 || oamDmaPending) return clock;
    int64_t e = nes.unitEventCycle();
    if (dmcDmaPending) e = std::min(e, std::max(dmcDmaCycle, clock));
    return e;
}

void Cpu::busEvent(bool isRead, int32_t addr) {
    nes.catchUp();
    // A DMA holds the CPU on a read cycle (a write cycle cannot be held: the DMA waits for the
    // next read).
    if (isRead) {
        // An earlier version's stall: the held cycles pass with the other units running.
        while (cyclesToHalt > 0) {
            const int64_t until =
                std::min<int64_t>(clock + cyclesToHalt, std::max(nes.unitEventCycle(), clock + 1));
            cyclesToHalt -= static_cast<int32_t>(until - clock);
            clock = until;
            nes.catchUp();
        }
        if (oamDmaPending || (dmcDmaPending && clock >= dmcDmaCycle)) runDma(addr);
    }
    nextEvent = nextBusEvent();
}

void Cpu::dmaRead(int32_t addr, int32_t& value) {
    if (addr < 0x2000) {
        value = mem[addr & 0x7FF];
        openBus = value;
    } else if (addr >= directLoadFrom) {
        value = mem[addr];
        openBus = value;
    } else {
        value = readSlow(addr);
        openBus = value; // a DMA read drives the data bus, $4015's too
    }
    if (busLog) [[unlikely]]
        busLog->push_back({addr, false, value});
    ++clock;
}

void Cpu::haltedRead(int32_t addr, bool repeated) {
    // The CPU's own address, read again: only registers notice. Back-to-back reads of a joypad
    // port clock it once.
    int32_t v;
    if (addr < 0x2000) {
        v = mem[addr & 0x7FF];
        openBus = v;
    } else if (addr >= directLoadFrom) {
        v = mem[addr];
        openBus = v;
    } else if (repeated && (addr == 0x4016 || addr == 0x4017)) {
        v = openBus;
    } else {
        v = readSlow(addr);
    }
    if (busLog) [[unlikely]]
        busLog->push_back({addr, false, v});
    ++clock;
}

void Cpu::runDma(int32_t addr) {
    bool oam = oamDmaPending;
    oamDmaPending = false;
    const int32_t page = oamDmaPage << 8;
    int32_t oamIndex = 0, oamByte = 0;
    bool oamHalted = false, oamHolding = false;
    int dmc = 0;           // the DMC fetch: 0 none, 1 its halt cycle, 2 its dummy cycle, 3 its read
    bool repeated = false; // the last cycle read the CPU's address too
    int64_t unitEvent = nes.unitEventCycle();
    // The common case at little cost per cycle: sprite DMA from RAM or program memory, the CPU
    // held on plain memory, no DMC fetch waiting and none asked for before it ends. The units
    // are caught up at their events on the way, as the loop below does; the rest of the cycles
    // nothing sees, so this gives exactly what the loop gives.
    const int32_t length = 513 + static_cast<int32_t>(clock & 1);
    const auto plain = [this](int32_t a) { return a < 0x2000 || a >= directLoadFrom; };
    if (oam && !dmcDmaPending && busLog == nullptr && clock + length < nes.dmcRequestCycle() && plain(page) &&
        plain(addr)) {
        const int64_t first = clock + length - 512; // the first read; byte i is written at first + 2i + 1
        const uint8_t* src = page < 0x2000 ? &mem[page & 0x7FF] : &mem[page];
        Ppu& ppu = *nes.ppu;
        int64_t event = unitEvent;
        int64_t next = clock; // the next cycle the loop would look at the events on
        for (int32_t i = 0; i < 256; ++i) {
            const int64_t put = first + 2 * i + 1;
            // The loop catches the units up on the first cycle at or past their event.
            for (int64_t at = std::max(event, next); at <= put; at = std::max(event, next)) {
                clock = at;
                nes.catchUp();
                event = nes.unitEventCycle();
                next = at + 1;
            }
            next = put + 1;
            if (i == 0) {
                clock = put;
                nes.catchUpPicture();
                event = nes.unitEventCycle();
            }
            ppu.sramWrite(src[i]);
            // No unit event up to the last write: the rest go in at once.
            if (event > first + 511) {
                ppu.sramWriteBlock(src + i + 1, 255 - i);
                break;
            }
        }
        openBus = src[255];
        clock = first + 512;
        nes.eventsChanged();
        return;
    }
    for (;;) {
        if (clock >= unitEvent) {
            nes.catchUp(); // a unit's event (the DMC may ask for a byte)
            unitEvent = nes.unitEventCycle();
        }
        if (dmc == 0 && dmcDmaPending && clock >= dmcDmaCycle) dmc = 1;
        if (!oam && dmc == 0) break;
        const bool get = (clock & 1) != 0;
        if (dmc == 3 && get) {
            nes.catchUpSound(); // the sound unit takes the byte at this cycle
            int32_t v = 0;
            dmcDmaPending = false;
            dmc = 0;
            dmaRead(dmcDmaAddress, v);
            nes.apu->dmcFetchDone(v);
            unitEvent = nes.unitEventCycle();
            repeated = false;
            continue;
        }
        if (oam && oamHalted && get && !oamHolding) {
            dmaRead(page | oamIndex, oamByte);
            oamHolding = true;
            repeated = false;
        } else if (oam && oamHalted && !get && oamHolding) {
            // The picture unit looks at its sprite memory only at its events, where the loop
            // above catches it up: between them the writes go straight in.
            if (oamIndex == 0) nes.catchUpPicture();
            openBus = oamByte;
            nes.ppu->sramWrite(oamByte); // no board decodes $2004
            if (busLog) [[unlikely]]
                busLog->push_back({0x2004, true, oamByte});
            ++clock;
            oamHolding = false;
            if (++oamIndex == 256) {
                oam = false;
                nes.eventsChanged(); // sprite 0 may have moved
                unitEvent = nes.unitEventCycle();
            }
            repeated = false;
        } else {
            haltedRead(addr, repeated);
            repeated = true;
            if (oam) oamHalted = true;
        }
        if (dmc == 1) {
            dmc = 2;
        } else if (dmc == 2) {
            dmc = 3;
        }
    }
}

int32_t Cpu::readSlow(int32_t addr) {
    addr &= 0xFFFF;
    if (addr < 0x2000) return openBus = mem[addr & 0x7FF];
    // The sound unit is read only through $4015; everything else needs the picture unit alone.
    if (addr == 0x4015) {
        nes.catchUp();
    } else {
        nes.catchUpPicture();
    }
    Mapper* m = nes.mapper.get();
    const int32_t v = (m ? m->load(addr) : (addr >= 0x6000 ? mem[addr] : openBus)) & 0xFF;
    // The status register drives the CPU's internal bus only: the data bus keeps its value.
    if (addr != 0x4015) openBus = v;
    nextEvent = nextBusEvent();
    return v;
}

void Cpu::writeSlow(int32_t addr, int32_t val) {
    addr &= 0xFFFF;
    // The sound unit's registers: $4000-$4013, $4015 and $4017 ($4014 is sprite DMA, $4016 the
    // joypad strobe).
    if (addr >= 0x4000 && addr <= 0x4017 && addr != 0x4014 && addr != 0x4016) {
        nes.catchUp();
    } else {
        nes.catchUpPicture();
    }
    if (Mapper* m = nes.mapper.get()) m->write(addr & 0xFFFF, val & 0xFF);
    nes.eventsChanged();
    nextEvent = nextBusEvent();
}

// ----------------------------------------------------------------------------------------------
// Status byte

int32_t Cpu::getStatus() const {
    return F_CARRY | ((F_ZERO == 0 ? 1 : 0) << 1) | (F_INTERRUPT << 2) | (F_DECIMAL << 3) | (F_BRK << 4) |
           (F_NOTUSED << 5) | (F_OVERFLOW << 6) | (F_SIGN << 7);
}

void Cpu::setStatus(int32_t st) {
    F_CARRY = st & 1;
    F_ZERO = ((st >> 1) & 1) == 1 ? 0 : 1;
    F_INTERRUPT = (st >> 2) & 1;
    F_DECIMAL = (st >> 3) & 1;
    F_BRK = (st >> 4) & 1;
    F_NOTUSED = (st >> 5) & 1;
    F_OVERFLOW = (st >> 6) & 1;
    F_SIGN = (st >> 7) & 1;
}

// ----------------------------------------------------------------------------------------------
// Interrupts

void Cpu::updatePending() {
    // After an NMI or reset has been taken, a normal request of a still-asserting source remains.
    irqRequested = irqLines != 0;
    irqType = IRQ_NORMAL;
}

void Cpu::requestIrq(int32_t type, uint32_t source) {
    if (type == IRQ_NORMAL) {
        irqLines |= source != 0 ? source : IRQ_SRC_OTHER;
        if (!irqRequested) {
            irqRequested = true;
            irqType = IRQ_NORMAL;
        }
        return;
    }
    if (type == IRQ_NMI && irqRequested && irqType == IRQ_RESET) return; // reset comes first
    irqRequested = true;
    irqType = type;
}

void Cpu::clearIrq(uint32_t source) {
    irqLines &= ~source;
    if (irqRequested && irqType == IRQ_NORMAL && irqLines == 0) irqRequested = false;
}

void Cpu::interruptSequence(bool isBrk, int32_t pc) {
    if (isBrk) {
        read(pc); // the padding byte
        pc = (pc + 1) & 0xFFFF;
    } else {
        read(pc); // the opcode fetch, discarded
        read(pc);
    }
    writeBus(REG_SP, pc >> 8);
    REG_SP = ((REG_SP - 1) & 0xFF) | 0x100;
    writeBus(REG_SP, pc & 0xFF);
    REG_SP = ((REG_SP - 1) & 0xFF) | 0x100;
    if (isBrk) F_BRK = 1;
    writeBus(REG_SP, (getStatus() & ~0x10) | (isBrk ? 0x30 : 0x20));
    REG_SP = ((REG_SP - 1) & 0xFF) | 0x100;
    // The vector is chosen now: an NMI that came during the pushes takes over a BRK or an IRQ.
    int32_t vector = 0xFFFE;
    if (irqRequested && irqType == IRQ_NMI) {
        vector = 0xFFFA;
        updatePending();
    } else if (!isBrk) {
        irqLines &= heldIrqLines;
        updatePending();
    }
    F_INTERRUPT = 1;
    const int32_t lo = read(vector);
    const int32_t hi = read(vector + 1);
    REG_PC = ((lo | (hi << 8)) - 1) & 0xFFFF;
}

void Cpu::resetSequence() {
    const int32_t pc = (REG_PC + 1) & 0xFFFF;
    read(pc);
    read(pc);
    // The three pushes become reads: S goes down by 3, nothing is written.
    for (int i = 0; i < 3; ++i) {
        read(REG_SP);
        REG_SP = ((REG_SP - 1) & 0xFF) | 0x100;
    }
    irqLines = 0;
    updatePending();
    takeInterrupt = false;
    F_INTERRUPT = 1;
    const int32_t lo = read(0xFFFC);
    const int32_t hi = read(0xFFFD);
    REG_PC = ((lo | (hi << 8)) - 1) & 0xFFFF;
}

int32_t Cpu::serviceInterrupt() {
    if (crash) return 0;
    const int64_t start = clock;
    if (irqRequested && irqType == IRQ_RESET) [[unlikely]] {
        resetSequence();
    } else if (takeInterrupt) [[unlikely]] {
        takeInterrupt = false;
        interruptSequence(false, (REG_PC + 1) & 0xFFFF);
    } else {
        return 0;
    }
    return static_cast<int32_t>(clock - start);
}

// ----------------------------------------------------------------------------------------------
// Execution

void Cpu::jam(int32_t opaddr) {
    crash = true;
    char text[64];
    std::snprintf(text, sizeof text, "Game crashed, invalid opcode at address $%X", opaddr);
    if (!nes.quiet) nes.ui.status(text);
}

namespace {

OCTOPAD_CPU_INLINE void setNZ(Cpu& c, int32_t v) {
    c.F_SIGN = (v >> 7) & 1;
    c.F_ZERO = v & 0xFF;
}

OCTOPAD_CPU_INLINE void adc(Cpu& c, int32_t m) {
    const int32_t a = c.REG_ACC;
    const int32_t t = a + m + c.F_CARRY;
    c.F_OVERFLOW = (((a ^ m) & 0x80) == 0 && ((a ^ t) & 0x80) != 0) ? 1 : 0;
    c.F_CARRY = t > 255 ? 1 : 0;
    c.REG_ACC = t & 0xFF;
    setNZ(c, c.REG_ACC);
}

OCTOPAD_CPU_INLINE void sbc(Cpu& c, int32_t m) {
    const int32_t a = c.REG_ACC;
    const int32_t t = a - m - (1 - c.F_CARRY);
    c.F_OVERFLOW = (((a ^ t) & 0x80) != 0 && ((a ^ m) & 0x80) != 0) ? 1 : 0;
    c.F_CARRY = t >= 0 ? 1 : 0;
    c.REG_ACC = t & 0xFF;
    setNZ(c, c.REG_ACC);
}

OCTOPAD_CPU_INLINE void compare(Cpu& c, int32_t reg, int32_t m) {
    const int32_t t = reg - m;
    c.F_CARRY = t >= 0 ? 1 : 0;
    setNZ(c, t);
}

enum class Kind { READ, STORE, RMW, IMPLIED, OTHER };

constexpr Kind kindOf(int32_t inst, int32_t mode) {
    using T = OpcodeTable;
    switch (inst) {
    case T::INS_ADC:
    case T::INS_AND:
    case T::INS_CMP:
    case T::INS_CPX:
    case T::INS_CPY:
    case T::INS_EOR:
    case T::INS_LDA:
    case T::INS_LDX:
    case T::INS_LDY:
    case T::INS_ORA:
    case T::INS_SBC:
    case T::INS_BIT:
    case T::INS_LAX:
    case T::INS_LAS:
    case T::INS_ANC:
    case T::INS_ALR:
    case T::INS_ARR:
    case T::INS_SBX:
    case T::INS_ANE:
    case T::INS_LXA: return Kind::READ;
    case T::INS_NOP: return mode == T::ADDR_IMP ? Kind::IMPLIED : Kind::READ;
    case T::INS_STA:
    case T::INS_STX:
    case T::INS_STY:
    case T::INS_SAX:
    case T::INS_SHA:
    case T::INS_SHX:
    case T::INS_SHY:
    case T::INS_TAS: return Kind::STORE;
    case T::INS_ASL:
    case T::INS_LSR:
    case T::INS_ROL:
    case T::INS_ROR: return mode == T::ADDR_ACC ? Kind::IMPLIED : Kind::RMW;
    case T::INS_INC:
    case T::INS_DEC:
    case T::INS_SLO:
    case T::INS_RLA:
    case T::INS_SRE:
    case T::INS_RRA:
    case T::INS_DCP:
    case T::INS_ISC: return Kind::RMW;
    case T::INS_CLC:
    case T::INS_CLD:
    case T::INS_CLI:
    case T::INS_CLV:
    case T::INS_SEC:
    case T::INS_SED:
    case T::INS_SEI:
    case T::INS_DEX:
    case T::INS_DEY:
    case T::INS_INX:
    case T::INS_INY:
    case T::INS_TAX:
    case T::INS_TAY:
    case T::INS_TSX:
    case T::INS_TXA:
    case T::INS_TXS:
    case T::INS_TYA: return Kind::IMPLIED;
    default: return Kind::OTHER;
    }
}

// The shifts and rotates, on a value; the carry goes in and out through the CPU.
template <int32_t INST> OCTOPAD_CPU_INLINE int32_t shift(Cpu& c, int32_t v) {
    using T = OpcodeTable;
    if constexpr (INST == T::INS_ASL || INST == T::INS_SLO) {
        c.F_CARRY = (v >> 7) & 1;
        return (v << 1) & 0xFF;
    } else if constexpr (INST == T::INS_LSR || INST == T::INS_SRE) {
        c.F_CARRY = v & 1;
        return v >> 1;
    } else if constexpr (INST == T::INS_ROL || INST == T::INS_RLA) {
        const int32_t r = ((v << 1) & 0xFF) | c.F_CARRY;
        c.F_CARRY = (v >> 7) & 1;
        return r;
    } else { // ROR, RRA
        const int32_t r = (v >> 1) | (c.F_CARRY << 7);
        c.F_CARRY = v & 1;
        return r;
    }
}

} // namespace

// Each opcode's accesses are inlined into the one dispatch switch, except under the sanitizers:
// instrumented, that one function takes the compilers many minutes, so there each opcode is a
// function of its own (the same code, called from the switch).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OCTOPAD_EXEC_INLINE __attribute__((noinline))
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define OCTOPAD_EXEC_INLINE __attribute__((noinline))
#endif
#endif
#ifndef OCTOPAD_EXEC_INLINE
#define OCTOPAD_EXEC_INLINE OCTOPAD_CPU_INLINE
#endif

template <int32_t OP> OCTOPAD_EXEC_INLINE void Cpu::exec(int32_t opaddr) {
    using T = OpcodeTable;
    constexpr int32_t entry = FULL[OP];
    constexpr int32_t inst = entry & 0xFF;
    constexpr int32_t mode = (entry >> 8) & 0xFF;
    constexpr Kind kind = kindOf(inst, mode);
    int32_t pc = (opaddr + 1) & 0xFFFF;

    if constexpr (inst == T::INS_JAM) {
        read(pc); // the CPU stops here
        jam(opaddr);
        return;
    } else if constexpr (kind == Kind::IMPLIED) {
        poll();
        read(pc); // the byte after the opcode, read and dropped
        if constexpr (inst == T::INS_ASL || inst == T::INS_LSR || inst == T::INS_ROL || inst == T::INS_ROR) {
            REG_ACC = shift<inst>(*this, REG_ACC);
            setNZ(*this, REG_ACC);
        } else if constexpr (inst == T::INS_CLC) {
            F_CARRY = 0;
        } else if constexpr (inst == T::INS_CLD) {
            F_DECIMAL = 0;
        } else if constexpr (inst == T::INS_CLI) {
            F_INTERRUPT = 0;
        } else if constexpr (inst == T::INS_CLV) {
            F_OVERFLOW = 0;
        } else if constexpr (inst == T::INS_SEC) {
            F_CARRY = 1;
        } else if constexpr (inst == T::INS_SED) {
            F_DECIMAL = 1;
        } else if constexpr (inst == T::INS_SEI) {
            F_INTERRUPT = 1;
        } else if constexpr (inst == T::INS_DEX) {
            REG_X = (REG_X - 1) & 0xFF;
            setNZ(*this, REG_X);
        } else if constexpr (inst == T::INS_DEY) {
            REG_Y = (REG_Y - 1) & 0xFF;
            setNZ(*this, REG_Y);
        } else if constexpr (inst == T::INS_INX) {
            REG_X = (REG_X + 1) & 0xFF;
            setNZ(*this, REG_X);
        } else if constexpr (inst == T::INS_INY) {
            REG_Y = (REG_Y + 1) & 0xFF;
            setNZ(*this, REG_Y);
        } else if constexpr (inst == T::INS_TAX) {
            REG_X = REG_ACC;
            setNZ(*this, REG_X);
        } else if constexpr (inst == T::INS_TAY) {
            REG_Y = REG_ACC;
            setNZ(*this, REG_Y);
        } else if constexpr (inst == T::INS_TSX) {
            REG_X = REG_SP & 0xFF;
            setNZ(*this, REG_X);
        } else if constexpr (inst == T::INS_TXA) {
            REG_ACC = REG_X;
            setNZ(*this, REG_ACC);
        } else if constexpr (inst == T::INS_TXS) {
            REG_SP = 0x100 | REG_X;
        } else if constexpr (inst == T::INS_TYA) {
            REG_ACC = REG_Y;
            setNZ(*this, REG_ACC);
        }
        REG_PC = opaddr; // pc - 1
        return;
    } else if constexpr (kind == Kind::READ || kind == Kind::STORE || kind == Kind::RMW) {
        // The operand's address, with the accesses of the addressing mode.
        int32_t ea = 0;
        int32_t base = 0;
        bool crossed = false;
        if constexpr (mode == T::ADDR_ZP) {
            ea = read(pc);
            pc = (pc + 1) & 0xFFFF;
        } else if constexpr (mode == T::ADDR_ZPX || mode == T::ADDR_ZPY) {
            const int32_t b = read(pc);
            pc = (pc + 1) & 0xFFFF;
            read(b); // the unindexed address
            ea = (b + (mode == T::ADDR_ZPX ? REG_X : REG_Y)) & 0xFF;
        } else if constexpr (mode == T::ADDR_ABS) {
            const int32_t lo = read(pc);
            pc = (pc + 1) & 0xFFFF;
            const int32_t hi = read(pc);
            pc = (pc + 1) & 0xFFFF;
            ea = lo | (hi << 8);
        } else if constexpr (mode == T::ADDR_ABSX || mode == T::ADDR_ABSY || mode == T::ADDR_POSTIDXIND) {
            int32_t lo, hi;
            if constexpr (mode == T::ADDR_POSTIDXIND) {
                const int32_t p = read(pc);
                pc = (pc + 1) & 0xFFFF;
                lo = read(p);
                hi = read((p + 1) & 0xFF);
            } else {
                lo = read(pc);
                pc = (pc + 1) & 0xFFFF;
                hi = read(pc);
                pc = (pc + 1) & 0xFFFF;
            }
            const int32_t index = mode == T::ADDR_ABSX ? REG_X : REG_Y;
            base = lo | (hi << 8);
            ea = (base + index) & 0xFFFF;
            crossed = lo + index > 0xFF;
            // The address with the high byte not yet carried: read (and dropped) on a page
            // crossing, and always by stores and read-modify-write instructions.
            if (kind != Kind::READ || crossed) read((base & 0xFF00) | (ea & 0xFF));
        } else if constexpr (mode == T::ADDR_PREIDXIND) {
            int32_t p = read(pc);
            pc = (pc + 1) & 0xFFFF;
            read(p); // the pointer before X is added
            p = (p + REG_X) & 0xFF;
            const int32_t lo = read(p);
            const int32_t hi = read((p + 1) & 0xFF);
            ea = lo | (hi << 8);
        }

        if constexpr (kind == Kind::READ) {
            poll();
            int32_t v;
            if constexpr (mode == T::ADDR_IMM) {
                v = read(pc);
                pc = (pc + 1) & 0xFFFF;
            } else {
                v = read(ea);
            }
            if constexpr (inst == T::INS_ADC) {
                adc(*this, v);
            } else if constexpr (inst == T::INS_SBC) {
                sbc(*this, v);
            } else if constexpr (inst == T::INS_AND) {
                REG_ACC &= v;
                setNZ(*this, REG_ACC);
            } else if constexpr (inst == T::INS_ORA) {
                REG_ACC |= v;
                setNZ(*this, REG_ACC);
            } else if constexpr (inst == T::INS_EOR) {
                REG_ACC ^= v;
                setNZ(*this, REG_ACC);
            } else if constexpr (inst == T::INS_CMP) {
                compare(*this, REG_ACC, v);
            } else if constexpr (inst == T::INS_CPX) {
                compare(*this, REG_X, v);
            } else if constexpr (inst == T::INS_CPY) {
                compare(*this, REG_Y, v);
            } else if constexpr (inst == T::INS_BIT) {
                F_SIGN = (v >> 7) & 1;
                F_OVERFLOW = (v >> 6) & 1;
                F_ZERO = v & REG_ACC;
            } else if constexpr (inst == T::INS_LDA) {
                REG_ACC = v;
                setNZ(*this, v);
            } else if constexpr (inst == T::INS_LDX) {
                REG_X = v;
                setNZ(*this, v);
            } else if constexpr (inst == T::INS_LDY) {
                REG_Y = v;
                setNZ(*this, v);
            } else if constexpr (inst == T::INS_LAX) {
                REG_ACC = REG_X = v;
                setNZ(*this, v);
            } else if constexpr (inst == T::INS_LAS) {
                const int32_t r = v & REG_SP & 0xFF;
                REG_ACC = REG_X = r;
                REG_SP = 0x100 | r;
                setNZ(*this, r);
            } else if constexpr (inst == T::INS_ANC) {
                REG_ACC &= v;
                setNZ(*this, REG_ACC);
                F_CARRY = (REG_ACC >> 7) & 1;
            } else if constexpr (inst == T::INS_ALR) {
                REG_ACC &= v;
                F_CARRY = REG_ACC & 1;
                REG_ACC >>= 1;
                setNZ(*this, REG_ACC);
            } else if constexpr (inst == T::INS_ARR) {
                REG_ACC = ((REG_ACC & v) >> 1) | (F_CARRY << 7);
                setNZ(*this, REG_ACC);
                F_CARRY = (REG_ACC >> 6) & 1;
                F_OVERFLOW = ((REG_ACC >> 6) ^ (REG_ACC >> 5)) & 1;
            } else if constexpr (inst == T::INS_SBX) {
                const int32_t t = (REG_ACC & REG_X) - v;
                F_CARRY = t >= 0 ? 1 : 0;
                REG_X = t & 0xFF;
                setNZ(*this, REG_X);
            } else if constexpr (inst == T::INS_ANE) {
                REG_ACC = (REG_ACC | ANE_MAGIC) & REG_X & v;
                setNZ(*this, REG_ACC);
            } else if constexpr (inst == T::INS_LXA) {
                REG_ACC = REG_X = (REG_ACC | ANE_MAGIC) & v;
                setNZ(*this, REG_ACC);
            }
            // NOP: the read alone.
        } else if constexpr (kind == Kind::STORE) {
            int32_t v;
            if constexpr (inst == T::INS_STA) {
                v = REG_ACC;
            } else if constexpr (inst == T::INS_STX) {
                v = REG_X;
            } else if constexpr (inst == T::INS_STY) {
                v = REG_Y;
            } else if constexpr (inst == T::INS_SAX) {
                v = REG_ACC & REG_X;
            } else {
                // SHA, SHX, SHY, TAS store the register ANDed with the base's high byte + 1; on a
                // page crossing that value also replaces the high byte of the address.
                if constexpr (inst == T::INS_TAS) REG_SP = 0x100 | (REG_ACC & REG_X);
                const int32_t reg = inst == T::INS_SHA   ? (REG_ACC & REG_X)
                                    : inst == T::INS_SHX ? REG_X
                                    : inst == T::INS_SHY ? REG_Y
                                                         : (REG_SP & 0xFF);
                v = reg & (((base >> 8) + 1) & 0xFF);
                if (crossed) ea = (v << 8) | (ea & 0xFF);
            }
            poll();
            writeBus(ea, v);
        } else { // RMW
            const int32_t v = read(ea);
            writeBus(ea, v); // the old value first
            int32_t r;
            if constexpr (inst == T::INS_INC || inst == T::INS_ISC) {
                r = (v + 1) & 0xFF;
            } else if constexpr (inst == T::INS_DEC || inst == T::INS_DCP) {
                r = (v - 1) & 0xFF;
            } else {
                r = shift<inst>(*this, v);
            }
            poll();
            writeBus(ea, r);
            if constexpr (inst == T::INS_SLO) {
                REG_ACC |= r;
                setNZ(*this, REG_ACC);
            } else if constexpr (inst == T::INS_RLA) {
                REG_ACC &= r;
                setNZ(*this, REG_ACC);
            } else if constexpr (inst == T::INS_SRE) {
                REG_ACC ^= r;
                setNZ(*this, REG_ACC);
            } else if constexpr (inst == T::INS_RRA) {
                adc(*this, r);
            } else if constexpr (inst == T::INS_DCP) {
                compare(*this, REG_ACC, r);
            } else if constexpr (inst == T::INS_ISC) {
                sbc(*this, r);
            } else {
                setNZ(*this, r);
            }
        }
        REG_PC = (pc - 1) & 0xFFFF;
        return;
    } else if constexpr (mode == T::ADDR_REL) {
        bool taken;
        if constexpr (inst == T::INS_BCC) {
            taken = F_CARRY == 0;
        } else if constexpr (inst == T::INS_BCS) {
            taken = F_CARRY != 0;
        } else if constexpr (inst == T::INS_BEQ) {
            taken = F_ZERO == 0;
        } else if constexpr (inst == T::INS_BNE) {
            taken = F_ZERO != 0;
        } else if constexpr (inst == T::INS_BMI) {
            taken = F_SIGN != 0;
        } else if constexpr (inst == T::INS_BPL) {
            taken = F_SIGN == 0;
        } else if constexpr (inst == T::INS_BVC) {
            taken = F_OVERFLOW == 0;
        } else {
            taken = F_OVERFLOW != 0;
        }
        poll();
        const int32_t off = read(pc);
        pc = (pc + 1) & 0xFFFF;
        if (taken) {
            read(pc); // the next opcode, dropped
            const int32_t target = (pc + (off < 0x80 ? off : off - 256)) & 0xFFFF;
            if ((target ^ pc) & 0xFF00) {
                // Across a page: a second poll, then the read with the high byte not yet fixed.
                const bool first = takeInterrupt;
                poll();
                takeInterrupt = takeInterrupt || first;
                read((pc & 0xFF00) | (target & 0xFF));
            }
            if (target <= opaddr) idleCandidate = true;
            pc = target;
        }
        REG_PC = (pc - 1) & 0xFFFF;
        return;
    } else if constexpr (inst == T::INS_JMP) {
        const int32_t lo = read(pc);
        pc = (pc + 1) & 0xFFFF;
        if constexpr (mode == T::ADDR_ABS) {
            poll();
            const int32_t hi = read(pc);
            REG_PC = ((lo | (hi << 8)) - 1) & 0xFFFF;
            if ((lo | (hi << 8)) == opaddr) idleCandidate = true;
        } else {
            const int32_t hi = read(pc);
            const int32_t p = lo | (hi << 8);
            const int32_t tlo = read(p);
            poll();
            const int32_t thi = read((p & 0xFF00) | ((p + 1) & 0xFF));
            REG_PC = ((tlo | (thi << 8)) - 1) & 0xFFFF;
        }
        return;
    } else if constexpr (inst == T::INS_JSR) {
        const int32_t lo = read(pc);
        pc = (pc + 1) & 0xFFFF;
        read(REG_SP); // the stack, peeked
        writeBus(REG_SP, pc >> 8);
        REG_SP = ((REG_SP - 1) & 0xFF) | 0x100;
        writeBus(REG_SP, pc & 0xFF);
        REG_SP = ((REG_SP - 1) & 0xFF) | 0x100;
        poll();
        const int32_t hi = read(pc);
        REG_PC = ((lo | (hi << 8)) - 1) & 0xFFFF;
        return;
    } else if constexpr (inst == T::INS_RTS) {
        read(pc);
        read(REG_SP);
        REG_SP = ((REG_SP + 1) & 0xFF) | 0x100;
        const int32_t lo = read(REG_SP);
        REG_SP = ((REG_SP + 1) & 0xFF) | 0x100;
        const int32_t hi = read(REG_SP);
        pc = lo | (hi << 8);
        poll();
        read(pc); // the return address's last byte, dropped
        REG_PC = pc;
        return;
    } else if constexpr (inst == T::INS_RTI) {
        read(pc);
        read(REG_SP);
        REG_SP = ((REG_SP + 1) & 0xFF) | 0x100;
        setStatus(read(REG_SP));
        F_NOTUSED = 1;
        REG_SP = ((REG_SP + 1) & 0xFF) | 0x100;
        const int32_t lo = read(REG_SP);
        REG_SP = ((REG_SP + 1) & 0xFF) | 0x100;
        poll(); // I as restored
        const int32_t hi = read(REG_SP);
        REG_PC = ((lo | (hi << 8)) - 1) & 0xFFFF;
        return;
    } else if constexpr (inst == T::INS_BRK) {
        interruptSequence(true, pc);
        return;
    } else if constexpr (inst == T::INS_PHA || inst == T::INS_PHP) {
        read(pc);
        poll();
        int32_t v = REG_ACC;
        if constexpr (inst == T::INS_PHP) {
            F_BRK = 1;
            v = getStatus() | 0x30;
        }
        writeBus(REG_SP, v);
        REG_SP = ((REG_SP - 1) & 0xFF) | 0x100;
        REG_PC = opaddr;
        return;
    } else if constexpr (inst == T::INS_PLA || inst == T::INS_PLP) {
        read(pc);
        read(REG_SP);
        REG_SP = ((REG_SP + 1) & 0xFF) | 0x100;
        poll(); // PLP: the poll still sees the old I
        const int32_t v = read(REG_SP);
        if constexpr (inst == T::INS_PLA) {
            REG_ACC = v;
            setNZ(*this, v);
        } else {
            setStatus(v);
            F_NOTUSED = 1;
        }
        REG_PC = opaddr;
        return;
    }
}

OCTOPAD_CPU_INLINE void Cpu::step() {
    const int32_t opaddr = (REG_PC + 1) & 0xFFFF;
#define OCTOPAD_OP1(n)                                                                                       \
    case (n):                                                                                                \
        exec<(n)>(opaddr);                                                                                   \
        return;
#define OCTOPAD_OP4(n) OCTOPAD_OP1(n) OCTOPAD_OP1((n) + 1) OCTOPAD_OP1((n) + 2) OCTOPAD_OP1((n) + 3)
#define OCTOPAD_OP16(n) OCTOPAD_OP4(n) OCTOPAD_OP4((n) + 4) OCTOPAD_OP4((n) + 8) OCTOPAD_OP4((n) + 12)
#define OCTOPAD_OP64(n) OCTOPAD_OP16(n) OCTOPAD_OP16((n) + 16) OCTOPAD_OP16((n) + 32) OCTOPAD_OP16((n) + 48)
    switch (read(opaddr)) { OCTOPAD_OP64(0) OCTOPAD_OP64(64) OCTOPAD_OP64(128) OCTOPAD_OP64(192) }
#undef OCTOPAD_OP1
#undef OCTOPAD_OP4
#undef OCTOPAD_OP16
#undef OCTOPAD_OP64
}

int32_t Cpu::emulate() {
    if (crash) [[unlikely]]
        return JAM_CYCLES;
    const int64_t start = clock;
    serviceInterrupt();
    step();
    return static_cast<int32_t>(clock - start);
}

void Cpu::run(const bool& stop) {
    if (onInstruction) {
        while (!stop && !crash) {
            if (serviceInterrupt() != 0) continue;
            if (idleCandidate) skipIdleWait();
            onInstruction(*this, clock);
            step();
        }
        return;
    }
    while (!stop && !crash) {
        if ((irqRequested && irqType == IRQ_RESET) || takeInterrupt) [[unlikely]] {
            serviceInterrupt();
            continue;
        }
        if (idleCandidate) [[unlikely]]
            skipIdleWait();
        step();
    }
}

void Cpu::skipIdleWait() {
    // At the start of a loop that the last instruction jumped or branched back to. The loop is
    // skipped by whole iterations only when each of them ends before the next event (so no unit
    // is called on the way), it reads only memory that nothing but the CPU changes (RAM,
    // cartridge RAM, program ROM), no interrupt can be taken in it, and one more iteration would
    // leave every register as it is: then each skipped iteration would have done exactly what
    // the one before did, and only the clock moves.
    idleCandidate = false;
    if (nextEvent - clock < 6 || !nes.opts->skipIdleWaits || busLog != nullptr || takeInterrupt ||
        cyclesToHalt > 0 || (irqRequested && irqType != IRQ_NORMAL) || (irqLines != 0 && F_INTERRUPT == 0))
        return;
    const auto plain = [this](int32_t a) { return a < 0x2000 || a >= directLoadFrom; };
    const auto peek = [this](int32_t a) -> int32_t { return mem[a < 0x2000 ? a & 0x7FF : a]; };
    const int32_t start = (REG_PC + 1) & 0xFFFF;
    if (start > 0xFFF0 || !plain(start) || !plain(start + 3) || !plain(start + 6)) return;
    const int32_t op = peek(start);
    int32_t length;              // cycles of one iteration
    int32_t lastValue;           // the value of its last bus access
    int32_t branchAt = -1;       // the branch's address (-1: JMP *)
    int64_t most = INT64_MAX;    // iterations the loop can still run (a counted loop ends)
    int32_t step = 0;            // what a counted loop adds to its register each iteration
    int64_t lineEnd = INT64_MAX; // a status wait stops before the picture unit's next line end
    if (op == 0xCA || op == 0x88 || op == 0xE8 || op == 0xC8) {
        // A counted delay: DEX, DEY, INX or INY with BNE back to it. Each iteration is the one
        // before with the register one further; the last (at 0) is not skipped.
        if (peek(start + 1) != 0xD0 || peek(start + 2) != 0xFD) return;
        const int32_t reg = (op == 0xCA || op == 0xE8) ? REG_X : REG_Y;
        if (F_ZERO != reg || F_SIGN != ((reg >> 7) & 1) || reg == 0) return;
        step = (op == 0xCA || op == 0x88) ? -1 : 1;
        most = (step < 0 ? reg : 256 - reg) - 1;
        branchAt = start + 1;
        length = 5;
        lastValue = peek(start + 3);
        if (((start + 3) ^ start) & 0xFF00) return; // the branch would cross a page
    } else if (op == 0x4C) {
        if ((peek(start + 1) | (peek(start + 2) << 8)) != start) return;
        length = 3;
        lastValue = peek(start + 2);
    } else {
        // The load: LDA, LDX, LDY, BIT, CMP, CPX or CPY of a zero-page or absolute address.
        int32_t size, cycles, addr;
        switch (op) {
        case 0xA5:
        case 0xA6:
        case 0xA4:
        case 0x24:
        case 0xC5:
        case 0xE4:
        case 0xC4:
            size = 2;
            cycles = 3;
            addr = peek(start + 1);
            break;
        case 0xAD:
        case 0xAE:
        case 0xAC:
        case 0x2C:
        case 0xCD:
        case 0xEC:
        case 0xCC:
            size = 3;
            cycles = 4;
            addr = peek(start + 1) | (peek(start + 2) << 8);
            break;
        default: return;
        }
        int32_t v;
        if (plain(addr)) {
            v = peek(addr);
        } else if (size == 3 && (op == 0x2C || op == 0xAD) && addr >= 0x2000 && addr < 0x4000 &&
                   (addr & 7) == 2) {
            // A wait on the picture unit's status (the vertical blank, sprite 0): the read clears
            // the vertical blank flag and the write toggle, so once both are clear every further
            // read gives the same value until the unit's next event changes the flags.
            // The unit's flags also change at line ends that are no event of their own (sprite 0
            // is found at the end of the line before it shows, the overflow flag at a line's
            // end): the skip stops before the next line's end.
            nes.catchUpPicture();
            nextEvent = std::min(nextEvent, nes.unitEventCycle());
            lineEnd = nes.lineEndCycle();
            if ((mem[0x2002] & 0x80) != 0 || !nes.ppu->firstWrite) return;
            v = (mem[0x2002] & 0xE0) | (peek(start + 2) & 0x1F); // low bits: the operand's high byte
        } else {
            return;
        }
        // The registers one more run of the load leaves: they must be those there are now.
        int32_t a = REG_ACC, x = REG_X, y = REG_Y, n = F_SIGN, z = F_ZERO, c = F_CARRY, ov = F_OVERFLOW;
        switch (op) {
        case 0xA5:
        case 0xAD: a = v, n = (v >> 7) & 1, z = v; break;
        case 0xA6:
        case 0xAE: x = v, n = (v >> 7) & 1, z = v; break;
        case 0xA4:
        case 0xAC: y = v, n = (v >> 7) & 1, z = v; break;
        case 0x24:
        case 0x2C: n = (v >> 7) & 1, ov = (v >> 6) & 1, z = v & REG_ACC; break;
        default: {
            const int32_t reg = (op == 0xC5 || op == 0xCD)   ? REG_ACC
                                : (op == 0xE4 || op == 0xEC) ? REG_X
                                                             : REG_Y;
            const int32_t t = reg - v;
            c = t >= 0 ? 1 : 0, n = (t >> 7) & 1, z = t & 0xFF;
            break;
        }
        }
        if (a != REG_ACC || x != REG_X || y != REG_Y || n != F_SIGN || z != F_ZERO || c != F_CARRY ||
            ov != F_OVERFLOW)
            return;
        // The branch back to the load, taken with these flags.
        branchAt = start + size;
        const int32_t bop = peek(branchAt);
        bool taken;
        switch (bop) {
        case 0x10: taken = F_SIGN == 0; break;
        case 0x30: taken = F_SIGN != 0; break;
        case 0x50: taken = F_OVERFLOW == 0; break;
        case 0x70: taken = F_OVERFLOW != 0; break;
        case 0x90: taken = F_CARRY == 0; break;
        case 0xB0: taken = F_CARRY != 0; break;
        case 0xD0: taken = F_ZERO != 0; break;
        case 0xF0: taken = F_ZERO == 0; break;
        default: return;
        }
        const int32_t off = peek(branchAt + 1);
        const int32_t next = branchAt + 2;
        if (!taken || ((next + (off < 0x80 ? off : off - 256)) & 0xFFFF) != start) return;
        length = cycles + 3;
        lastValue = peek(next); // the dropped read of the following opcode
        if ((next ^ start) & 0xFF00) {
            length += 1;
            lastValue = peek((next & 0xFF00) | (start & 0xFF));
        }
    }
    const int64_t iterations = std::min({(std::min(nextEvent, lineEnd) - clock) / length, most});
    if (iterations <= 0) return;
    int32_t& counter = (op == 0xCA || op == 0xE8) ? REG_X : REG_Y;
    if (onInstruction) {
        // Every skipped instruction still shows in a trace, with the state it starts from.
        const int32_t loadCycles = step != 0 ? 2 : branchAt < 0 ? 0 : (branchAt - start == 2 ? 3 : 4);
        for (int64_t i = 0; i < iterations; ++i) {
            const int64_t at = clock + i * length;
            REG_PC = (start - 1) & 0xFFFF;
            onInstruction(*this, at);
            if (step != 0) {
                counter = (counter + step) & 0xFF;
                F_ZERO = counter;
                F_SIGN = (counter >> 7) & 1;
            }
            if (branchAt >= 0) {
                REG_PC = (branchAt - 1) & 0xFFFF;
                onInstruction(*this, at + loadCycles);
            }
        }
        REG_PC = (start - 1) & 0xFFFF;
    } else if (step != 0) {
        counter = (counter + step * static_cast<int32_t>(iterations)) & 0xFF;
        F_ZERO = counter;
        F_SIGN = (counter >> 7) & 1;
    }
    clock += iterations * length;
    openBus = lastValue;
    idleIterationsSkipped += static_cast<uint64_t>(iterations);
}

// ----------------------------------------------------------------------------------------------
// Snapshot record

std::optional<std::vector<uint8_t>> Cpu::ToBytes() {
    return RecordCodec::WriteRecord([&](RecordWriter& w) {
        const std::vector<int32_t> cells(mem.begin(), mem.end());
        RecordCodec::Write(w, std::span<const int32_t>(cells));
        RecordCodec::Write(w, cyclesToHalt);
        RecordCodec::Write(w, irqRequested);
        for (int32_t v :
             {REG_ACC, REG_X, REG_Y, REG_SP, REG_PC, REG_PC_NEW, REG_STATUS, F_CARRY, F_DECIMAL, F_INTERRUPT,
              F_INTERRUPT_NEW, F_OVERFLOW, F_SIGN, F_ZERO, F_NOTUSED, F_NOTUSED_NEW, F_BRK, F_BRK_NEW})
            RecordCodec::Write(w, v);
        RecordCodec::Write(w, std::span<const int32_t>(opdata));
        RecordCodec::Write(w, crash);
        RecordCodec::Write(w, irqType);
        RecordCodec::Write(w, static_cast<int32_t>(irqLines));
    });
}

bool Cpu::FromBytes(std::span<const uint8_t> aData) {
    // Decode everything first; the CPU changes only when the whole record was read.
    std::vector<int32_t> m(mem.size());
    std::array<int32_t, 256> ops{};
    int32_t halt = 0, type = 0, lines = 0;
    bool requested = false, crashed = false;
    std::array<int32_t, 18> regs{};
    bool ok = RecordCodec::ReadRecord(aData, [&](RecordReader& r) {
        RecordCodec::Read(r, std::span<int32_t>(m));
        RecordCodec::Read(r, halt);
        RecordCodec::Read(r, requested);
        for (auto& v : regs)
            RecordCodec::Read(r, v);
        RecordCodec::Read(r, std::span<int32_t>(ops));
        RecordCodec::Read(r, crashed);
        RecordCodec::Read(r, type);
        if (!r.atEnd()) RecordCodec::Read(r, lines); // optional trailing field
    });
    if (!ok) return false;
    // Values that later serve as indices or counters must lie in the ranges an honest record
    // always has; anything else refuses the record (a damaged or hostile snapshot).
    bool inRange = std::all_of(m.begin(), m.end(), [](int32_t v) { return v >= 0 && v <= 0xFF; });
    for (int i = 0; i < 3; ++i)
        inRange = inRange && regs[i] >= 0 && regs[i] <= 0xFF;  // A, X, Y
    inRange = inRange && regs[3] >= 0x100 && regs[3] <= 0x1FF; // REG_SP
    inRange = inRange && regs[4] >= 0 && regs[4] <= 0xFFFF && regs[5] >= 0 && regs[5] <= 0xFFFF;
    inRange = inRange && halt >= 0 && halt <= MAX_RESTORED_HALT && type >= IRQ_NORMAL && type <= IRQ_RESET;
    if (!inRange) {
        Log::Write("EMU: CPU record refused: a register or memory cell is out of range");
        return false;
    }

    // Clamp every value to what the hardware can hold.
    for (size_t i = 0; i < m.size(); ++i)
        mem[i] = static_cast<uint8_t>(m[i]);
    cyclesToHalt = halt < 0 ? 0 : halt;
    REG_ACC = regs[0] & 0xFF;
    REG_X = regs[1] & 0xFF;
    REG_Y = regs[2] & 0xFF;
    REG_SP = (regs[3] & 0xFF) | 0x100;
    REG_PC = regs[4] & 0xFFFF;
    REG_PC_NEW = regs[5] & 0xFFFF;
    REG_STATUS = regs[6];
    F_CARRY = regs[7] & 1;
    F_DECIMAL = regs[8] & 1;
    F_INTERRUPT = regs[9] & 1;
    F_INTERRUPT_NEW = regs[10] & 1;
    F_OVERFLOW = regs[11] & 1;
    F_SIGN = regs[12] & 1;
    F_ZERO = regs[13] & 0xFF;
    F_NOTUSED = regs[14] & 1;
    F_NOTUSED_NEW = regs[15] & 1;
    F_BRK = regs[16] & 1;
    F_BRK_NEW = regs[17] & 1;
    // The decoding table is fixed hardware; a record cannot change how opcodes decode.
    (void)ops;
    opdata = opcodeTable().opdata;
    crash = crashed;
    irqType = (type >= IRQ_NORMAL && type <= IRQ_RESET) ? type : IRQ_NORMAL;
    irqLines =
        static_cast<uint32_t>(lines) & (IRQ_SRC_OTHER | IRQ_SRC_APU_FRAME | IRQ_SRC_DMC | IRQ_SRC_MAPPER);
    irqRequested = requested;
    if (irqRequested && irqType == IRQ_NORMAL && irqLines == 0) irqLines = IRQ_SRC_OTHER;
    if (!irqRequested && irqLines != 0) irqRequested = true;
    // A record of the earlier format was taken between whole instructions, where that machine
    // checked its requests: the bus starts there, with the interrupt decision the poll of the
    // last instruction would have made (the bus state, when the snapshot has it, replaces this).
    nextEvent = clock;
    takeInterrupt = irqRequested && (irqType == IRQ_NMI || (irqType == IRQ_NORMAL && F_INTERRUPT == 0));
    return true;
}

void Cpu::writeBusState(RecordWriter& w) const {
    w.writeByte(2); // version (1 had no DMA state)
    RecordCodec::Write(w, static_cast<int32_t>(clock & 0x7FFFFFFF));
    RecordCodec::Write(w, static_cast<int32_t>(clock >> 31));
    RecordCodec::Write(w, openBus);
    RecordCodec::Write(w, takeInterrupt);
    RecordCodec::Write(w, oamDmaPending);
    RecordCodec::Write(w, oamDmaPage);
    RecordCodec::Write(w, dmcDmaPending);
    RecordCodec::Write(w, dmcDmaPending ? dmcDmaAddress : 0);
    RecordCodec::Write(w,
                       static_cast<int32_t>(dmcDmaPending ? std::max<int64_t>(dmcDmaCycle - clock, 0) : 0));
}

void Cpu::readBusState(RecordReader& r) {
    const uint8_t version = r.readByte();
    if (version != 1 && version != 2) throw RecordError("EMU: snapshot CPU bus state of an unknown version");
    int32_t low = 0, high = 0, bus = 0;
    bool take = false;
    RecordCodec::Read(r, low);
    RecordCodec::Read(r, high);
    RecordCodec::Read(r, bus);
    RecordCodec::Read(r, take);
    if (low < 0 || high < 0 || high > 0xFFFF) throw RecordError("EMU: snapshot CPU cycle count out of range");
    if (bus < 0 || bus > 0xFF) throw RecordError("EMU: snapshot CPU data bus value out of range");
    bool oam = false, dmc = false;
    int32_t page = 0, address = 0, wait = 0;
    if (version >= 2) {
        RecordCodec::Read(r, oam);
        RecordCodec::Read(r, page);
        RecordCodec::Read(r, dmc);
        RecordCodec::Read(r, address);
        RecordCodec::Read(r, wait);
        // A page byte, a 16-bit address, and a fetch asked for at most a $4015 start's delay ahead.
        if (page < 0 || page > 0xFF || address < 0 || address > 0xFFFF || wait < 0 || wait > 8 ||
            (!dmc && (address != 0 || wait != 0)))
            throw RecordError("EMU: snapshot CPU DMA state out of range");
    }
    clock = (static_cast<int64_t>(high) << 31) | low;
    openBus = bus;
    takeInterrupt = take;
    oamDmaPending = oam;
    oamDmaPage = page;
    dmcDmaPending = dmc;
    dmcDmaAddress = address;
    dmcDmaCycle = clock + wait;
    nextEvent = clock;
}

} // namespace octopad
