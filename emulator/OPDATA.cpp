// The 6502 decoding table: the 151 documented NMOS opcodes; every other byte is invalid.
#include "emulator/OPDATA.h"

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

constexpr const char* NAMES[56] = {
    "ADC", "AND", "ASL", "BCC", "BCS", "BEQ", "BIT", "BMI", "BNE", "BPL", "BRK", "BVC", "BVS", "CLC",
    "CLD", "CLI", "CLV", "CMP", "CPX", "CPY", "DEC", "DEX", "DEY", "EOR", "INC", "INX", "INY", "JMP",
    "JSR", "LDA", "LDX", "LDY", "LSR", "NOP", "ORA", "PHA", "PHP", "PLA", "PLP", "ROL", "ROR", "RTI",
    "RTS", "SBC", "SEC", "SED", "SEI", "STA", "STX", "STY", "TAX", "TAY", "TSX", "TXA", "TXS", "TYA"};

constexpr const char* MODES[13] = {"Zero Page           ", "Relative            ", "Implied             ",
                                   "Absolute            ", "Accumulator         ", "Immediate           ",
                                   "Zero Page,X         ", "Zero Page,Y         ", "Absolute,X          ",
                                   "Absolute,Y          ", "Preindexed Indirect ", "Postindexed Indirect",
                                   "Indirect Absolute   "};

} // namespace

void OPDATA::setOp(int32_t inst, int32_t op, int32_t addr, int32_t size, int32_t cycles) {
    opdata[op & 0xFF] = (inst & 0xFF) | ((addr & 0xFF) << 8) | ((size & 0xFF) << 16) | ((cycles & 0xFF) << 24);
}

OPDATA::OPDATA() {
    opdata.fill(0xFF);

    // The eight-mode group of ADC, AND, CMP, EOR, LDA, ORA, SBC: opcode base b gives
    // (zp,X) b+1, zp b+5, #imm b+9, abs b+0xD, (zp),Y b+0x11, zp,X b+0x15, abs,Y b+0x19, abs,X b+0x1D.
    auto alu = [&](int32_t inst, int32_t b) {
        setOp(inst, b + 0x09, ADDR_IMM, 2, 2);
        setOp(inst, b + 0x05, ADDR_ZP, 2, 3);
        setOp(inst, b + 0x15, ADDR_ZPX, 2, 4);
        setOp(inst, b + 0x0D, ADDR_ABS, 3, 4);
        setOp(inst, b + 0x1D, ADDR_ABSX, 3, 4);
        setOp(inst, b + 0x19, ADDR_ABSY, 3, 4);
        setOp(inst, b + 0x01, ADDR_PREIDXIND, 2, 6);
        setOp(inst, b + 0x11, ADDR_POSTIDXIND, 2, 5);
    };
    alu(INS_ORA, 0x00);
    alu(INS_AND, 0x20);
    alu(INS_EOR, 0x40);
    alu(INS_ADC, 0x60);
    alu(INS_LDA, 0xA0);
    alu(INS_CMP, 0xC0);
    alu(INS_SBC, 0xE0);

    // Shifts and rotates: accumulator b+0xA, zp b+6, zp,X b+0x16, abs b+0xE, abs,X b+0x1E.
    auto shift = [&](int32_t inst, int32_t b) {
        setOp(inst, b + 0x0A, ADDR_ACC, 1, 2);
        setOp(inst, b + 0x06, ADDR_ZP, 2, 5);
        setOp(inst, b + 0x16, ADDR_ZPX, 2, 6);
        setOp(inst, b + 0x0E, ADDR_ABS, 3, 6);
        setOp(inst, b + 0x1E, ADDR_ABSX, 3, 7);
    };
    shift(INS_ASL, 0x00);
    shift(INS_ROL, 0x20);
    shift(INS_LSR, 0x40);
    shift(INS_ROR, 0x60);

    // INC and DEC: zp, zp,X, abs, abs,X.
    for (auto [inst, b] : {std::pair{INS_DEC, 0xC0}, std::pair{INS_INC, 0xE0}}) {
        setOp(inst, b + 0x06, ADDR_ZP, 2, 5);
        setOp(inst, b + 0x16, ADDR_ZPX, 2, 6);
        setOp(inst, b + 0x0E, ADDR_ABS, 3, 6);
        setOp(inst, b + 0x1E, ADDR_ABSX, 3, 7);
    }

    // Branches: relative, 2 bytes, 2 cycles (+1 taken, +1 more across a page).
    setOp(INS_BPL, 0x10, ADDR_REL, 2, 2);
    setOp(INS_BMI, 0x30, ADDR_REL, 2, 2);
    setOp(INS_BVC, 0x50, ADDR_REL, 2, 2);
    setOp(INS_BVS, 0x70, ADDR_REL, 2, 2);
    setOp(INS_BCC, 0x90, ADDR_REL, 2, 2);
    setOp(INS_BCS, 0xB0, ADDR_REL, 2, 2);
    setOp(INS_BNE, 0xD0, ADDR_REL, 2, 2);
    setOp(INS_BEQ, 0xF0, ADDR_REL, 2, 2);

    setOp(INS_BIT, 0x24, ADDR_ZP, 2, 3);
    setOp(INS_BIT, 0x2C, ADDR_ABS, 3, 4);

    setOp(INS_CPX, 0xE0, ADDR_IMM, 2, 2);
    setOp(INS_CPX, 0xE4, ADDR_ZP, 2, 3);
    setOp(INS_CPX, 0xEC, ADDR_ABS, 3, 4);
    setOp(INS_CPY, 0xC0, ADDR_IMM, 2, 2);
    setOp(INS_CPY, 0xC4, ADDR_ZP, 2, 3);
    setOp(INS_CPY, 0xCC, ADDR_ABS, 3, 4);

    setOp(INS_LDX, 0xA2, ADDR_IMM, 2, 2);
    setOp(INS_LDX, 0xA6, ADDR_ZP, 2, 3);
    setOp(INS_LDX, 0xB6, ADDR_ZPY, 2, 4);
    setOp(INS_LDX, 0xAE, ADDR_ABS, 3, 4);
    setOp(INS_LDX, 0xBE, ADDR_ABSY, 3, 4);
    setOp(INS_LDY, 0xA0, ADDR_IMM, 2, 2);
    setOp(INS_LDY, 0xA4, ADDR_ZP, 2, 3);
    setOp(INS_LDY, 0xB4, ADDR_ZPX, 2, 4);
    setOp(INS_LDY, 0xAC, ADDR_ABS, 3, 4);
    setOp(INS_LDY, 0xBC, ADDR_ABSX, 3, 4);

    setOp(INS_STA, 0x85, ADDR_ZP, 2, 3);
    setOp(INS_STA, 0x95, ADDR_ZPX, 2, 4);
    setOp(INS_STA, 0x8D, ADDR_ABS, 3, 4);
    setOp(INS_STA, 0x9D, ADDR_ABSX, 3, 5);
    setOp(INS_STA, 0x99, ADDR_ABSY, 3, 5);
    setOp(INS_STA, 0x81, ADDR_PREIDXIND, 2, 6);
    setOp(INS_STA, 0x91, ADDR_POSTIDXIND, 2, 6);
    setOp(INS_STX, 0x86, ADDR_ZP, 2, 3);
    setOp(INS_STX, 0x96, ADDR_ZPY, 2, 4);
    setOp(INS_STX, 0x8E, ADDR_ABS, 3, 4);
    setOp(INS_STY, 0x84, ADDR_ZP, 2, 3);
    setOp(INS_STY, 0x94, ADDR_ZPX, 2, 4);
    setOp(INS_STY, 0x8C, ADDR_ABS, 3, 4);

    setOp(INS_JMP, 0x4C, ADDR_ABS, 3, 3);
    setOp(INS_JMP, 0x6C, ADDR_INDABS, 3, 5);
    setOp(INS_JSR, 0x20, ADDR_ABS, 3, 6);
    setOp(INS_RTS, 0x60, ADDR_IMP, 1, 6);
    setOp(INS_RTI, 0x40, ADDR_IMP, 1, 6);
    setOp(INS_BRK, 0x00, ADDR_IMP, 1, 7);

    setOp(INS_PHA, 0x48, ADDR_IMP, 1, 3);
    setOp(INS_PHP, 0x08, ADDR_IMP, 1, 3);
    setOp(INS_PLA, 0x68, ADDR_IMP, 1, 4);
    setOp(INS_PLP, 0x28, ADDR_IMP, 1, 4);

    // One-byte, two-cycle implied instructions.
    for (auto [inst, op] : {std::pair{INS_CLC, 0x18}, {INS_CLD, 0xD8}, {INS_CLI, 0x58}, {INS_CLV, 0xB8},
                            {INS_SEC, 0x38}, {INS_SED, 0xF8}, {INS_SEI, 0x78}, {INS_DEX, 0xCA},
                            {INS_DEY, 0x88}, {INS_INX, 0xE8}, {INS_INY, 0xC8}, {INS_NOP, 0xEA},
                            {INS_TAX, 0xAA}, {INS_TAY, 0xA8}, {INS_TSX, 0xBA}, {INS_TXA, 0x8A},
                            {INS_TXS, 0x9A}, {INS_TYA, 0x98}})
        setOp(inst, op, ADDR_IMP, 1, 2);

    cycTable = CYCLES;
    for (int i = 0; i < 56; ++i) instname[i] = NAMES[i];
    for (int i = 0; i < 13; ++i) addrDesc[i] = MODES[i];
}

} // namespace octopad
