// The 6502 decoding table: the 151 documented NMOS opcodes in opdata, all 256 in allOps.
#include "emulator/cpu/OpcodeTable.h"

namespace octopad {

namespace {

// Base cycles of all 256 NMOS opcodes (undocumented included; the halting ones count 2).
// Entry 0xE2 holds 3 as the table has always held; execution never reads this table.
constexpr std::array<int32_t, 256> CYCLES = {
    // 0 1 2 3 4 5 6 7 8 9 A B C D E F
    7, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6, // 0x00
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7, // 0x10
    6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6, // 0x20
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7, // 0x30
    6, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6, // 0x40
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7, // 0x50
    6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6, // 0x60
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7, // 0x70
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4, // 0x80
    2, 6, 2, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5, // 0x90
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4, // 0xA0
    2, 5, 2, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4, // 0xB0
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6, // 0xC0
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7, // 0xD0
    2, 6, 3, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6, // 0xE0
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7, // 0xF0
};

constexpr const char* NAMES[OpcodeTable::INSTRUCTION_COUNT] = {
    "ADC", "AND", "ASL", "BCC", "BCS", "BEQ", "BIT", "BMI", "BNE", "BPL", "BRK", "BVC", "BVS",
    "CLC", "CLD", "CLI", "CLV", "CMP", "CPX", "CPY", "DEC", "DEX", "DEY", "EOR", "INC", "INX",
    "INY", "JMP", "JSR", "LDA", "LDX", "LDY", "LSR", "NOP", "ORA", "PHA", "PHP", "PLA", "PLP",
    "ROL", "ROR", "RTI", "RTS", "SBC", "SEC", "SED", "SEI", "STA", "STX", "STY", "TAX", "TAY",
    "TSX", "TXA", "TXS", "TYA", "JAM", "SLO", "RLA", "SRE", "RRA", "SAX", "LAX", "DCP", "ISC",
    "ANC", "ALR", "ARR", "SBX", "ANE", "LXA", "SHA", "SHX", "SHY", "TAS", "LAS"};

constexpr const char* MODES[13] = {"Zero Page           ", "Relative            ", "Implied             ",
                                   "Absolute            ", "Accumulator         ", "Immediate           ",
                                   "Zero Page,X         ", "Zero Page,Y         ", "Absolute,X          ",
                                   "Absolute,Y          ", "Preindexed Indirect ", "Postindexed Indirect",
                                   "Indirect Absolute   "};

} // namespace

void OpcodeTable::setOp(int32_t inst, int32_t op, int32_t addr, int32_t size, int32_t cycles) {
    opdata[op & 0xFF] = pack(inst, addr, size, cycles);
}

OpcodeTable::OpcodeTable() {
    opdata.fill(0xFF);
    constexpr auto table = packedTable();
    for (int32_t op = 0; op < 256; ++op)
        if (table[op] != 0xFF)
            setOp(instOf(table[op]), op, modeOf(table[op]), sizeOf(table[op]), cyclesOf(table[op]));
    cycTable = CYCLES;
    allOps = fullTable();
    for (int i = 0; i < INSTRUCTION_COUNT; ++i)
        instname[i] = NAMES[i];
    for (int i = 0; i < 13; ++i)
        addrDesc[i] = MODES[i];
}

} // namespace octopad
