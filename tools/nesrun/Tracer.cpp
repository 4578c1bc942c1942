// CPU trace lines in the nestest.log layout.
#include "tools/nesrun/Tracer.h"

#include "emulator/cpu/Cpu.h"
#include "emulator/cpu/OpcodeTable.h"

#include <cstdio>

namespace octopad {

// Formats one trace line for the instruction about to run. line finds the opcode address, collects
// the instruction's bytes and has disassemble render the operand by addressing mode. Both fetch
// memory through peek, so tracing does not disturb the emulated machine.
int32_t Tracer::peek(const Cpu& cpu, int32_t address) {
    address &= 0xFFFF;
    // The 2 KB of RAM repeats up to $1FFF, so $0801 reads the byte at $0001.
    if (address < 0x2000) return cpu.mem[address & 0x7FF];
    // Real register reads can change state, as reading $2002 clears the vblank flag, so this range
    // gives 0.
    if (address < 0x4018) return 0;
    return cpu.mem[address];
}

std::string Tracer::disassemble(const Cpu& cpu, int32_t address) {
    static const OpcodeTable table;
    const int32_t op = peek(cpu, address);
    int32_t entry = table.allOps[op];
    int32_t inst = OpcodeTable::instOf(entry);
    int32_t lo = peek(cpu, address + 1), hi = peek(cpu, address + 2);
    int32_t abs = lo | (hi << 8);
    char buf[32];
    // Unofficial opcodes are marked with '*' before the mnemonic.
    const std::string mnemonic = (OpcodeTable::isUnofficial(op) ? "*" : "") + table.instname[inst];
    const char* name = mnemonic.c_str();
    switch (OpcodeTable::modeOf(entry)) {
    case OpcodeTable::ADDR_ZP: std::snprintf(buf, sizeof buf, "%s $%02X", name, lo); break;
    case OpcodeTable::ADDR_REL:
        // The offset is signed and counts from the next instruction: at $C000, operand $FE is -2
        // and the target is $C000.
        std::snprintf(buf, sizeof buf, "%s $%04X", name,
                      (address + 2 + (lo < 0x80 ? lo : lo - 256)) & 0xFFFF);
        break;
    case OpcodeTable::ADDR_ABS: std::snprintf(buf, sizeof buf, "%s $%04X", name, abs); break;
    case OpcodeTable::ADDR_ACC: std::snprintf(buf, sizeof buf, "%s A", name); break;
    case OpcodeTable::ADDR_IMM: std::snprintf(buf, sizeof buf, "%s #$%02X", name, lo); break;
    case OpcodeTable::ADDR_ZPX: std::snprintf(buf, sizeof buf, "%s $%02X,X", name, lo); break;
    case OpcodeTable::ADDR_ZPY: std::snprintf(buf, sizeof buf, "%s $%02X,Y", name, lo); break;
    case OpcodeTable::ADDR_ABSX: std::snprintf(buf, sizeof buf, "%s $%04X,X", name, abs); break;
    case OpcodeTable::ADDR_ABSY: std::snprintf(buf, sizeof buf, "%s $%04X,Y", name, abs); break;
    case OpcodeTable::ADDR_PREIDXIND: std::snprintf(buf, sizeof buf, "%s ($%02X,X)", name, lo); break;
    case OpcodeTable::ADDR_POSTIDXIND: std::snprintf(buf, sizeof buf, "%s ($%02X),Y", name, lo); break;
    case OpcodeTable::ADDR_INDABS: std::snprintf(buf, sizeof buf, "%s ($%04X)", name, abs); break;
    default: std::snprintf(buf, sizeof buf, "%s", name); break;
    }
    return buf;
}

std::string Tracer::line(const Cpu& cpu, uint64_t cycles) {
    static const OpcodeTable table;
    // REG_PC is one below the opcode; the mask turns $FFFF into $0000.
    const int32_t pc = (cpu.REG_PC + 1) & 0xFFFF;
    const int32_t op = peek(cpu, pc);
    int32_t size = OpcodeTable::sizeOf(table.allOps[op]);
    // A table size of 0 would leave the byte column empty, so at least the opcode is shown.
    if (size == 0) size = 1;
    char bytes[16] = "";
    int n = 0;
    for (int32_t i = 0; i < size; ++i)
        n += std::snprintf(bytes + n, sizeof bytes - n, i ? " %02X" : "%02X", peek(cpu, pc + i));
    // Bit 5 is forced on and bit 4 off, so a status of $34 prints as 24.
    const int32_t p = (cpu.getStatus() | 0x20) & ~0x10;
    char out[160];
    std::snprintf(out, sizeof out, "%04X  %-8s  %-30s  A:%02X X:%02X Y:%02X P:%02X SP:%02X CYC:%llu", pc,
                  bytes, disassemble(cpu, pc).c_str(), cpu.REG_ACC, cpu.REG_X, cpu.REG_Y, p,
                  cpu.REG_SP & 0xFF, static_cast<unsigned long long>(cycles));
    return out;
}

} // namespace octopad
