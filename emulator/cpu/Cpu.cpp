// The 6502 CPU. Timing follows the NMOS part: page-crossing cycles for indexed reads (never for
// (zp,X)), branch page crossings measured from the following instruction, 7-cycle interrupt
// entries; zero-page pointers wrap inside the zero page (nestest line 1101 depends on it).
#include "emulator/cpu/Cpu.h"

#include "emulator/NES.h"
#include "emulator/mappers/Mapper.h"
#include "emulator/snapshot/RecordCodec.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace octopad {

namespace {
const OpcodeTable& opcodeTable() {
    static const OpcodeTable table;
    return table;
}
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

    REG_ACC = REG_X = REG_Y = 0;
    REG_SP = 0x1FF;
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
    directLoadFrom = (!nes.mapper || nes.mapper->loadsFromCpuMemory()) ? 0x4018 : 0x10000;
}

// ----------------------------------------------------------------------------------------------
// Memory

int32_t Cpu::loadSlow(int32_t addr) {
    addr &= 0xFFFF;
    if (addr < 0x2000) return mem[addr & 0x7FF];
    Mapper* m = nes.mapper.get();
    return m ? m->load(addr) : mem[addr];
}

void Cpu::writeSlow(int32_t addr, int32_t val) {
    if (Mapper* m = nes.mapper.get()) m->write(addr & 0xFFFF, val & 0xFF);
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
    irqRequested = true;
    irqType = type;
}

void Cpu::clearIrq(uint32_t source) {
    irqLines &= ~source;
    if (irqRequested && irqType == IRQ_NORMAL && irqLines == 0) irqRequested = false;
}

int32_t Cpu::doIrq(int32_t status) {
    REG_PC_NEW = (REG_PC_NEW + 1) & 0xFFFF;
    push((REG_PC_NEW >> 8) & 0xFF);
    push(REG_PC_NEW & 0xFF);
    push(status);
    F_INTERRUPT_NEW = 1;
    F_BRK_NEW = 0;
    REG_PC_NEW = ((load(0xFFFE) | (load(0xFFFF) << 8)) - 1) & 0xFFFF;
    return INTERRUPT_CYCLES;
}

int32_t Cpu::doNonMaskableInterrupt(int32_t status) {
    // Bit 7 of the last value written to $2000 enables the NMI at vertical blank.
    if ((mem[0x2000] & 0x80) == 0) return 0;
    REG_PC_NEW = (REG_PC_NEW + 1) & 0xFFFF;
    push((REG_PC_NEW >> 8) & 0xFF);
    push(REG_PC_NEW & 0xFF);
    push(status);
    F_INTERRUPT_NEW = 1; // the real CPU masks IRQs while it enters any interrupt
    REG_PC_NEW = ((load(0xFFFA) | (load(0xFFFB) << 8)) - 1) & 0xFFFF;
    return INTERRUPT_CYCLES;
}

int32_t Cpu::doResetInterrupt() {
    REG_PC_NEW = ((load(0xFFFC) | (load(0xFFFD) << 8)) - 1) & 0xFFFF;
    return INTERRUPT_CYCLES;
}

__attribute__((noinline)) int32_t Cpu::serviceInterrupt() {
    if (!irqRequested) return 0;
    // A masked request stays pending and is checked before every instruction while it does (a
    // frame interrupt that the game never acknowledges stays up for good): leave before building
    // the status byte, with the same state as the full path leaves.
    if (irqType == IRQ_NORMAL && F_INTERRUPT != 0) {
        REG_PC_NEW = REG_PC;
        F_INTERRUPT_NEW = F_INTERRUPT;
        return 0;
    }
    // Hardware interrupts push B (bit 4) clear and bit 5 set.
    int32_t status = (getStatus() & ~0x10) | 0x20;
    REG_PC_NEW = REG_PC;
    F_INTERRUPT_NEW = F_INTERRUPT;
    int32_t cycles = 0;
    switch (irqType) {
    case IRQ_NORMAL:
        cycles = doIrq(status);
        irqLines &= heldIrqLines;
        break;
    case IRQ_NMI: cycles = doNonMaskableInterrupt(status); break;
    case IRQ_RESET: cycles = doResetInterrupt(); break;
    default: break;
    }
    REG_PC = REG_PC_NEW;
    F_INTERRUPT = F_INTERRUPT_NEW;
    F_BRK = F_BRK_NEW;
    updatePending();
    return cycles;
}

// ----------------------------------------------------------------------------------------------
// Execution

int32_t Cpu::invalidOpcode(int32_t opaddr) {
    crash = true;
    char text[64];
    std::snprintf(text, sizeof text, "Game crashed, invalid opcode at address $%X", opaddr);
    nes.ui.status(text);
    return JAM_CYCLES;
}

// Each opcode has its own handler, generated from the packed table at compile time, so the
// addressing mode and the instruction are constants inside it: one indirect jump per step.
namespace {
constexpr std::array<int32_t, 256> TABLE = OpcodeTable::packedTable();
} // namespace

template <int32_t OP> inline __attribute__((always_inline)) int32_t Cpu::exec(int32_t opaddr) {
    constexpr int32_t entry = TABLE[OP];
    constexpr int32_t inst = entry & 0xFF;
    if constexpr (inst >= OpcodeTable::INS_DUMMY) {
        return invalidOpcode(opaddr);
    } else {
        int32_t cycles = (entry >> 24) & 0xFF;
        REG_PC = (REG_PC + ((entry >> 16) & 0xFF)) & 0xFFFF;

        const int32_t operand = (opaddr + 2) & 0xFFFF;
        int32_t addr = 0;
        int32_t extra = 0; // page-crossing cycle of indexed reads
        switch ((entry >> 8) & 0xFF) {
        case OpcodeTable::ADDR_ZP: addr = load(operand); break;
        case OpcodeTable::ADDR_REL: {
            int32_t d = load(operand);
            addr = d < 0x80 ? REG_PC + d : REG_PC + d - 256;
            break;
        }
        case OpcodeTable::ADDR_ABS: addr = load16bit(operand); break;
        case OpcodeTable::ADDR_ACC: addr = REG_ACC; break;
        case OpcodeTable::ADDR_IMM: addr = REG_PC; break;
        case OpcodeTable::ADDR_ZPX: addr = (load(operand) + REG_X) & 0xFF; break;
        case OpcodeTable::ADDR_ZPY: addr = (load(operand) + REG_Y) & 0xFF; break;
        case OpcodeTable::ADDR_ABSX: {
            int32_t b = load16bit(operand);
            addr = b + REG_X;
            extra = pageCrossed(b, addr) ? 1 : 0;
            break;
        }
        case OpcodeTable::ADDR_ABSY: {
            int32_t b = load16bit(operand);
            addr = b + REG_Y;
            extra = pageCrossed(b, addr) ? 1 : 0;
            break;
        }
        case OpcodeTable::ADDR_PREIDXIND: {
            // The pointer lies in the zero page and wraps there; no page-crossing cycle.
            int32_t z = (load(operand) + REG_X) & 0xFF;
            addr = mem[z] | (mem[(z + 1) & 0xFF] << 8);
            break;
        }
        case OpcodeTable::ADDR_POSTIDXIND: {
            int32_t z = load(operand);
            int32_t b = mem[z] | (mem[(z + 1) & 0xFF] << 8);
            addr = b + REG_Y;
            extra = pageCrossed(b, addr) ? 1 : 0;
            break;
        }
        case OpcodeTable::ADDR_INDABS: {
            // JMP ($xxFF) takes its high byte from $xx00: the pointer's page does not carry.
            int32_t p = load16bit(operand);
            addr = load(p) | (load((p & 0xFF00) | ((p + 1) & 0xFF)) << 8);
            break;
        }
        default: break; // ADDR_IMP
        }
        addr &= 0xFFFF;

        switch (inst) {
        case OpcodeTable::INS_ADC: {
            int32_t m = load(addr);
            int32_t t = REG_ACC + m + F_CARRY;
            F_OVERFLOW = (((REG_ACC ^ m) & 0x80) == 0 && ((REG_ACC ^ t) & 0x80) != 0) ? 1 : 0;
            F_CARRY = t > 255 ? 1 : 0;
            REG_ACC = t & 0xFF;
            F_SIGN = (REG_ACC >> 7) & 1;
            F_ZERO = REG_ACC;
            cycles += extra;
            break;
        }
        case OpcodeTable::INS_SBC: {
            int32_t m = load(addr);
            int32_t t = REG_ACC - m - (1 - F_CARRY);
            F_SIGN = (t >> 7) & 1;
            F_ZERO = t & 0xFF;
            F_OVERFLOW = (((REG_ACC ^ t) & 0x80) != 0 && ((REG_ACC ^ m) & 0x80) != 0) ? 1 : 0;
            F_CARRY = t >= 0 ? 1 : 0;
            REG_ACC = t & 0xFF;
            cycles += extra;
            break;
        }
        case OpcodeTable::INS_AND:
            REG_ACC &= load(addr);
            F_SIGN = (REG_ACC >> 7) & 1;
            F_ZERO = REG_ACC;
            cycles += extra;
            break;
        case OpcodeTable::INS_ORA:
            REG_ACC |= load(addr);
            F_SIGN = (REG_ACC >> 7) & 1;
            F_ZERO = REG_ACC;
            cycles += extra;
            break;
        case OpcodeTable::INS_EOR:
            REG_ACC ^= load(addr);
            F_SIGN = (REG_ACC >> 7) & 1;
            F_ZERO = REG_ACC;
            cycles += extra;
            break;
        case OpcodeTable::INS_CMP:
        case OpcodeTable::INS_CPX:
        case OpcodeTable::INS_CPY: {
            int32_t reg = inst == OpcodeTable::INS_CMP   ? REG_ACC
                          : inst == OpcodeTable::INS_CPX ? REG_X
                                                         : REG_Y;
            int32_t t = reg - load(addr);
            F_CARRY = t >= 0 ? 1 : 0;
            F_SIGN = (t >> 7) & 1;
            F_ZERO = t & 0xFF;
            if (inst == OpcodeTable::INS_CMP) cycles += extra;
            break;
        }
        case OpcodeTable::INS_BIT: {
            int32_t m = load(addr);
            F_SIGN = (m >> 7) & 1;
            F_OVERFLOW = (m >> 6) & 1;
            F_ZERO = m & REG_ACC;
            break;
        }
        case OpcodeTable::INS_LDA:
            REG_ACC = load(addr);
            F_SIGN = (REG_ACC >> 7) & 1;
            F_ZERO = REG_ACC;
            cycles += extra;
            break;
        case OpcodeTable::INS_LDX:
            REG_X = load(addr);
            F_SIGN = (REG_X >> 7) & 1;
            F_ZERO = REG_X;
            cycles += extra;
            break;
        case OpcodeTable::INS_LDY:
            REG_Y = load(addr);
            F_SIGN = (REG_Y >> 7) & 1;
            F_ZERO = REG_Y;
            cycles += extra;
            break;
        case OpcodeTable::INS_STA: write(addr, REG_ACC); break;
        case OpcodeTable::INS_STX: write(addr, REG_X); break;
        case OpcodeTable::INS_STY: write(addr, REG_Y); break;
        case OpcodeTable::INS_ASL:
        case OpcodeTable::INS_LSR:
        case OpcodeTable::INS_ROL:
        case OpcodeTable::INS_ROR: {
            const bool acc = ((entry >> 8) & 0xFF) == OpcodeTable::ADDR_ACC;
            int32_t v = acc ? REG_ACC : load(addr);
            switch (inst) {
            case OpcodeTable::INS_ASL:
                F_CARRY = (v >> 7) & 1;
                v = (v << 1) & 0xFF;
                break;
            case OpcodeTable::INS_LSR:
                F_CARRY = v & 1;
                v >>= 1;
                break;
            case OpcodeTable::INS_ROL: {
                int32_t c = F_CARRY;
                F_CARRY = (v >> 7) & 1;
                v = ((v << 1) & 0xFF) | c;
                break;
            }
            default: { // ROR
                int32_t c = F_CARRY;
                F_CARRY = v & 1;
                v = (v >> 1) | (c << 7);
                break;
            }
            }
            F_SIGN = (v >> 7) & 1;
            F_ZERO = v;
            if (acc) {
                REG_ACC = v;
            } else {
                write(addr, v);
            }
            break;
        }
        case OpcodeTable::INS_INC:
        case OpcodeTable::INS_DEC: {
            int32_t v = (load(addr) + (inst == OpcodeTable::INS_INC ? 1 : -1)) & 0xFF;
            F_SIGN = (v >> 7) & 1;
            F_ZERO = v;
            write(addr, v);
            break;
        }
        case OpcodeTable::INS_INX:
            REG_X = (REG_X + 1) & 0xFF;
            F_SIGN = (REG_X >> 7) & 1;
            F_ZERO = REG_X;
            break;
        case OpcodeTable::INS_INY:
            REG_Y = (REG_Y + 1) & 0xFF;
            F_SIGN = (REG_Y >> 7) & 1;
            F_ZERO = REG_Y;
            break;
        case OpcodeTable::INS_DEX:
            REG_X = (REG_X - 1) & 0xFF;
            F_SIGN = (REG_X >> 7) & 1;
            F_ZERO = REG_X;
            break;
        case OpcodeTable::INS_DEY:
            REG_Y = (REG_Y - 1) & 0xFF;
            F_SIGN = (REG_Y >> 7) & 1;
            F_ZERO = REG_Y;
            break;
        case OpcodeTable::INS_TAX:
            REG_X = REG_ACC;
            F_SIGN = (REG_X >> 7) & 1;
            F_ZERO = REG_X;
            break;
        case OpcodeTable::INS_TAY:
            REG_Y = REG_ACC;
            F_SIGN = (REG_Y >> 7) & 1;
            F_ZERO = REG_Y;
            break;
        case OpcodeTable::INS_TXA:
            REG_ACC = REG_X;
            F_SIGN = (REG_ACC >> 7) & 1;
            F_ZERO = REG_ACC;
            break;
        case OpcodeTable::INS_TYA:
            REG_ACC = REG_Y;
            F_SIGN = (REG_ACC >> 7) & 1;
            F_ZERO = REG_ACC;
            break;
        case OpcodeTable::INS_TSX:
            REG_X = REG_SP - 0x100;
            F_SIGN = (REG_SP >> 7) & 1;
            F_ZERO = REG_X;
            break;
        case OpcodeTable::INS_TXS: REG_SP = 0x100 + REG_X; break;
        case OpcodeTable::INS_CLC: F_CARRY = 0; break;
        case OpcodeTable::INS_CLD: F_DECIMAL = 0; break;
        case OpcodeTable::INS_CLI: F_INTERRUPT = 0; break;
        case OpcodeTable::INS_CLV: F_OVERFLOW = 0; break;
        case OpcodeTable::INS_SEC: F_CARRY = 1; break;
        case OpcodeTable::INS_SED: F_DECIMAL = 1; break;
        case OpcodeTable::INS_SEI: F_INTERRUPT = 1; break;
        case OpcodeTable::INS_BCC:
        case OpcodeTable::INS_BCS:
        case OpcodeTable::INS_BEQ:
        case OpcodeTable::INS_BNE:
        case OpcodeTable::INS_BMI:
        case OpcodeTable::INS_BPL:
        case OpcodeTable::INS_BVC:
        case OpcodeTable::INS_BVS: {
            bool taken;
            switch (inst) {
            case OpcodeTable::INS_BCC: taken = F_CARRY == 0; break;
            case OpcodeTable::INS_BCS: taken = F_CARRY != 0; break;
            case OpcodeTable::INS_BEQ: taken = F_ZERO == 0; break;
            case OpcodeTable::INS_BNE: taken = F_ZERO != 0; break;
            case OpcodeTable::INS_BMI: taken = F_SIGN != 0; break;
            case OpcodeTable::INS_BPL: taken = F_SIGN == 0; break;
            case OpcodeTable::INS_BVC: taken = F_OVERFLOW == 0; break;
            default: taken = F_OVERFLOW != 0; break;
            }
            if (taken) {
                // One more cycle when the target lies in another page than the next instruction.
                cycles += pageCrossed(REG_PC + 1, addr + 1) ? 2 : 1;
                REG_PC = addr;
            }
            break;
        }
        case OpcodeTable::INS_JMP: REG_PC = (addr - 1) & 0xFFFF; break;
        case OpcodeTable::INS_JSR:
            push((REG_PC >> 8) & 0xFF);
            push(REG_PC & 0xFF);
            REG_PC = (addr - 1) & 0xFFFF;
            break;
        case OpcodeTable::INS_RTS: {
            int32_t lo = pull();
            REG_PC = lo | (pull() << 8);
            break;
        }
        case OpcodeTable::INS_RTI: {
            setStatus(pull());
            int32_t lo = pull();
            REG_PC = ((lo | (pull() << 8)) - 1) & 0xFFFF;
            F_NOTUSED = 1;
            break;
        }
        case OpcodeTable::INS_BRK:
            REG_PC = (REG_PC + 2) & 0xFFFF;
            push((REG_PC >> 8) & 0xFF);
            push(REG_PC & 0xFF);
            F_BRK = 1;
            push(getStatus() | 0x30);
            F_INTERRUPT = 1;
            REG_PC = ((load(0xFFFE) | (load(0xFFFF) << 8)) - 1) & 0xFFFF;
            break;
        case OpcodeTable::INS_PHA: push(REG_ACC); break;
        case OpcodeTable::INS_PHP:
            F_BRK = 1;
            push(getStatus() | 0x30);
            break;
        case OpcodeTable::INS_PLA:
            REG_ACC = pull();
            F_SIGN = (REG_ACC >> 7) & 1;
            F_ZERO = REG_ACC;
            break;
        case OpcodeTable::INS_PLP:
            setStatus(pull());
            F_NOTUSED = 1;
            break;
        default: break; // NOP
        }
        return cycles;
    }
}

template <int32_t OP> int32_t Cpu::step(Cpu& cpu, int32_t opaddr) {
    return cpu.exec<OP>(opaddr);
}

template <size_t... I> constexpr std::array<Cpu::Handler, 256> Cpu::dispatchTable(std::index_sequence<I...>) {
    return {&Cpu::step<static_cast<int32_t>(I)>...};
}

const std::array<Cpu::Handler, 256> Cpu::DISPATCH = Cpu::dispatchTable(std::make_index_sequence<256>{});

inline __attribute__((always_inline)) int32_t Cpu::execute() {
    const int32_t opaddr = REG_PC;
    // One switch over the 256 opcodes: the compiler turns it into a single jump table and
    // inlines every handler.
#define OCTOPAD_OP1(n)                                                                                       \
    case (n):                                                                                                \
        return exec<(n)>(opaddr);
#define OCTOPAD_OP4(n) OCTOPAD_OP1(n) OCTOPAD_OP1((n) + 1) OCTOPAD_OP1((n) + 2) OCTOPAD_OP1((n) + 3)
#define OCTOPAD_OP16(n) OCTOPAD_OP4(n) OCTOPAD_OP4((n) + 4) OCTOPAD_OP4((n) + 8) OCTOPAD_OP4((n) + 12)
#define OCTOPAD_OP64(n) OCTOPAD_OP16(n) OCTOPAD_OP16((n) + 16) OCTOPAD_OP16((n) + 32) OCTOPAD_OP16((n) + 48)
    switch (load((opaddr + 1) & 0xFFFF) & 0xFF) {
        OCTOPAD_OP64(0) OCTOPAD_OP64(64) OCTOPAD_OP64(128) OCTOPAD_OP64(192)
    }
#undef OCTOPAD_OP1
#undef OCTOPAD_OP4
#undef OCTOPAD_OP16
#undef OCTOPAD_OP64
    return 0; // not reached: every byte has a case
}

int32_t Cpu::emulate() {
    if (crash) [[unlikely]]
        return JAM_CYCLES;
    int32_t entryCycles = 0;
    if (irqRequested) [[unlikely]] {
        // A masked request stays pending and is checked before every instruction while it does
        // (a frame interrupt that the game never acknowledges stays up for good): that check
        // stays here, with the same state as the full path leaves, and only a request that is
        // taken goes out of line.
        if (irqType == IRQ_NORMAL && F_INTERRUPT != 0) {
            REG_PC_NEW = REG_PC;
            F_INTERRUPT_NEW = F_INTERRUPT;
        } else {
            entryCycles = serviceInterrupt();
        }
    }
    return entryCycles + execute();
}

// ----------------------------------------------------------------------------------------------
// Snapshot record

std::optional<std::vector<uint8_t>> Cpu::ToBytes() {
    return RecordCodec::WriteRecord([&](RecordWriter& w) {
        RecordCodec::Write(w, std::span<const int32_t>(mem));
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
        mem[i] = m[i] & 0xFF;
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
    return true;
}

} // namespace octopad
