// The 6502 decoding table: for each opcode byte one packed entry (instruction, addressing mode,
// length, base cycles) decoded with one array read and three shifts. Also descriptive tables
// (per-opcode cycles of all 256 opcodes, mnemonic and mode names) that execution does not use.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace octopad {

class OpcodeTable {
  public:
    // Packed entry: bits 0-7 instruction, 8-15 addressing mode, 16-23 length, 24-31 base cycles.
    // An opcode without an instruction holds 0xFF (instruction 255, length 0, 0 cycles).
    std::array<int32_t, 256> opdata;
    std::array<int32_t, 256> cycTable;    // NMOS base cycles of all 256 opcodes, undocumented included
    std::array<int32_t, 256> allOps;      // every opcode, the unofficial ones and JAM included
    std::array<std::string, 76> instname; // mnemonic by instruction number (INSTRUCTION_COUNT)
    std::array<std::string, 13> addrDesc; // description by addressing mode, 20 characters each

    static constexpr int32_t INS_ADC = 0, INS_AND = 1, INS_ASL = 2, INS_BCC = 3, INS_BCS = 4, INS_BEQ = 5,
                             INS_BIT = 6, INS_BMI = 7, INS_BNE = 8, INS_BPL = 9, INS_BRK = 10, INS_BVC = 11,
                             INS_BVS = 12, INS_CLC = 13, INS_CLD = 14, INS_CLI = 15, INS_CLV = 16,
                             INS_CMP = 17, INS_CPX = 18, INS_CPY = 19, INS_DEC = 20, INS_DEX = 21,
                             INS_DEY = 22, INS_EOR = 23, INS_INC = 24, INS_INX = 25, INS_INY = 26,
                             INS_JMP = 27, INS_JSR = 28, INS_LDA = 29, INS_LDX = 30, INS_LDY = 31,
                             INS_LSR = 32, INS_NOP = 33, INS_ORA = 34, INS_PHA = 35, INS_PHP = 36,
                             INS_PLA = 37, INS_PLP = 38, INS_ROL = 39, INS_ROR = 40, INS_RTI = 41,
                             INS_RTS = 42, INS_SBC = 43, INS_SEC = 44, INS_SED = 45, INS_SEI = 46,
                             INS_STA = 47, INS_STX = 48, INS_STY = 49, INS_TAX = 50, INS_TAY = 51,
                             INS_TSX = 52, INS_TXA = 53, INS_TXS = 54, INS_TYA = 55, INS_DUMMY = 56;
    // The unofficial instructions (INS_DUMMY doubles as JAM, the opcodes that halt the CPU).
    static constexpr int32_t INS_JAM = INS_DUMMY, INS_SLO = 57, INS_RLA = 58, INS_SRE = 59, INS_RRA = 60,
                             INS_SAX = 61, INS_LAX = 62, INS_DCP = 63, INS_ISC = 64, INS_ANC = 65,
                             INS_ALR = 66, INS_ARR = 67, INS_SBX = 68, INS_ANE = 69, INS_LXA = 70,
                             INS_SHA = 71, INS_SHX = 72, INS_SHY = 73, INS_TAS = 74, INS_LAS = 75;
    static constexpr int32_t INSTRUCTION_COUNT = 76;

    static constexpr int32_t ADDR_ZP = 0, ADDR_REL = 1, ADDR_IMP = 2, ADDR_ABS = 3, ADDR_ACC = 4,
                             ADDR_IMM = 5, ADDR_ZPX = 6, ADDR_ZPY = 7, ADDR_ABSX = 8, ADDR_ABSY = 9,
                             ADDR_PREIDXIND = 10, ADDR_POSTIDXIND = 11, ADDR_INDABS = 12;

    OpcodeTable();

    void setOp(int32_t inst, int32_t op, int32_t addr, int32_t size, int32_t cycles);

    // The packed table of the documented opcodes, built at compile time (the CPU dispatches on
    // it); the constructor fills opdata from it with setOp.
    static constexpr std::array<int32_t, 256> packedTable() {
        std::array<int32_t, 256> t{};
        for (auto& e : t)
            e = 0xFF;
        auto set = [&t](int32_t inst, int32_t op, int32_t addr, int32_t size, int32_t cycles) {
            t[op & 0xFF] = pack(inst, addr, size, cycles);
        };

        // The eight-mode group of ADC, AND, CMP, EOR, LDA, ORA, SBC: opcode base b gives
        // (zp,X) b+1, zp b+5, #imm b+9, abs b+0xD, (zp),Y b+0x11, zp,X b+0x15, abs,Y b+0x19, abs,X b+0x1D.
        auto alu = [&set](int32_t inst, int32_t b) {
            set(inst, b + 0x09, ADDR_IMM, 2, 2);
            set(inst, b + 0x05, ADDR_ZP, 2, 3);
            set(inst, b + 0x15, ADDR_ZPX, 2, 4);
            set(inst, b + 0x0D, ADDR_ABS, 3, 4);
            set(inst, b + 0x1D, ADDR_ABSX, 3, 4);
            set(inst, b + 0x19, ADDR_ABSY, 3, 4);
            set(inst, b + 0x01, ADDR_PREIDXIND, 2, 6);
            set(inst, b + 0x11, ADDR_POSTIDXIND, 2, 5);
        };
        alu(INS_ORA, 0x00);
        alu(INS_AND, 0x20);
        alu(INS_EOR, 0x40);
        alu(INS_ADC, 0x60);
        alu(INS_LDA, 0xA0);
        alu(INS_CMP, 0xC0);
        alu(INS_SBC, 0xE0);

        // Shifts and rotates: accumulator b+0xA, zp b+6, zp,X b+0x16, abs b+0xE, abs,X b+0x1E.
        auto shift = [&set](int32_t inst, int32_t b) {
            set(inst, b + 0x0A, ADDR_ACC, 1, 2);
            set(inst, b + 0x06, ADDR_ZP, 2, 5);
            set(inst, b + 0x16, ADDR_ZPX, 2, 6);
            set(inst, b + 0x0E, ADDR_ABS, 3, 6);
            set(inst, b + 0x1E, ADDR_ABSX, 3, 7);
        };
        shift(INS_ASL, 0x00);
        shift(INS_ROL, 0x20);
        shift(INS_LSR, 0x40);
        shift(INS_ROR, 0x60);

        // INC and DEC: zp, zp,X, abs, abs,X.
        for (auto [inst, b] : {std::pair{INS_DEC, 0xC0}, std::pair{INS_INC, 0xE0}}) {
            set(inst, b + 0x06, ADDR_ZP, 2, 5);
            set(inst, b + 0x16, ADDR_ZPX, 2, 6);
            set(inst, b + 0x0E, ADDR_ABS, 3, 6);
            set(inst, b + 0x1E, ADDR_ABSX, 3, 7);
        }

        // Branches: relative, 2 bytes, 2 cycles (+1 taken, +1 more across a page).
        set(INS_BPL, 0x10, ADDR_REL, 2, 2);
        set(INS_BMI, 0x30, ADDR_REL, 2, 2);
        set(INS_BVC, 0x50, ADDR_REL, 2, 2);
        set(INS_BVS, 0x70, ADDR_REL, 2, 2);
        set(INS_BCC, 0x90, ADDR_REL, 2, 2);
        set(INS_BCS, 0xB0, ADDR_REL, 2, 2);
        set(INS_BNE, 0xD0, ADDR_REL, 2, 2);
        set(INS_BEQ, 0xF0, ADDR_REL, 2, 2);

        set(INS_BIT, 0x24, ADDR_ZP, 2, 3);
        set(INS_BIT, 0x2C, ADDR_ABS, 3, 4);

        set(INS_CPX, 0xE0, ADDR_IMM, 2, 2);
        set(INS_CPX, 0xE4, ADDR_ZP, 2, 3);
        set(INS_CPX, 0xEC, ADDR_ABS, 3, 4);
        set(INS_CPY, 0xC0, ADDR_IMM, 2, 2);
        set(INS_CPY, 0xC4, ADDR_ZP, 2, 3);
        set(INS_CPY, 0xCC, ADDR_ABS, 3, 4);

        set(INS_LDX, 0xA2, ADDR_IMM, 2, 2);
        set(INS_LDX, 0xA6, ADDR_ZP, 2, 3);
        set(INS_LDX, 0xB6, ADDR_ZPY, 2, 4);
        set(INS_LDX, 0xAE, ADDR_ABS, 3, 4);
        set(INS_LDX, 0xBE, ADDR_ABSY, 3, 4);
        set(INS_LDY, 0xA0, ADDR_IMM, 2, 2);
        set(INS_LDY, 0xA4, ADDR_ZP, 2, 3);
        set(INS_LDY, 0xB4, ADDR_ZPX, 2, 4);
        set(INS_LDY, 0xAC, ADDR_ABS, 3, 4);
        set(INS_LDY, 0xBC, ADDR_ABSX, 3, 4);

        set(INS_STA, 0x85, ADDR_ZP, 2, 3);
        set(INS_STA, 0x95, ADDR_ZPX, 2, 4);
        set(INS_STA, 0x8D, ADDR_ABS, 3, 4);
        set(INS_STA, 0x9D, ADDR_ABSX, 3, 5);
        set(INS_STA, 0x99, ADDR_ABSY, 3, 5);
        set(INS_STA, 0x81, ADDR_PREIDXIND, 2, 6);
        set(INS_STA, 0x91, ADDR_POSTIDXIND, 2, 6);
        set(INS_STX, 0x86, ADDR_ZP, 2, 3);
        set(INS_STX, 0x96, ADDR_ZPY, 2, 4);
        set(INS_STX, 0x8E, ADDR_ABS, 3, 4);
        set(INS_STY, 0x84, ADDR_ZP, 2, 3);
        set(INS_STY, 0x94, ADDR_ZPX, 2, 4);
        set(INS_STY, 0x8C, ADDR_ABS, 3, 4);

        set(INS_JMP, 0x4C, ADDR_ABS, 3, 3);
        set(INS_JMP, 0x6C, ADDR_INDABS, 3, 5);
        set(INS_JSR, 0x20, ADDR_ABS, 3, 6);
        set(INS_RTS, 0x60, ADDR_IMP, 1, 6);
        set(INS_RTI, 0x40, ADDR_IMP, 1, 6);
        set(INS_BRK, 0x00, ADDR_IMP, 1, 7);

        set(INS_PHA, 0x48, ADDR_IMP, 1, 3);
        set(INS_PHP, 0x08, ADDR_IMP, 1, 3);
        set(INS_PLA, 0x68, ADDR_IMP, 1, 4);
        set(INS_PLP, 0x28, ADDR_IMP, 1, 4);

        // One-byte, two-cycle implied instructions.
        for (auto [inst, op] : {std::pair{INS_CLC, 0x18},
                                {INS_CLD, 0xD8},
                                {INS_CLI, 0x58},
                                {INS_CLV, 0xB8},
                                {INS_SEC, 0x38},
                                {INS_SED, 0xF8},
                                {INS_SEI, 0x78},
                                {INS_DEX, 0xCA},
                                {INS_DEY, 0x88},
                                {INS_INX, 0xE8},
                                {INS_INY, 0xC8},
                                {INS_NOP, 0xEA},
                                {INS_TAX, 0xAA},
                                {INS_TAY, 0xA8},
                                {INS_TSX, 0xBA},
                                {INS_TXA, 0x8A},
                                {INS_TXS, 0x9A},
                                {INS_TYA, 0x98}})
            set(inst, op, ADDR_IMP, 1, 2);

        return t;
    }
    // All 256 opcodes: the documented ones, then the stable and unstable unofficial ones with
    // the cycles of the NMOS part; the twelve halting opcodes are JAM (1 byte, 2 cycles counted).
    static constexpr std::array<int32_t, 256> fullTable() {
        std::array<int32_t, 256> t = packedTable();
        auto set = [&t](int32_t inst, int32_t op, int32_t addr, int32_t size, int32_t cycles) {
            t[op & 0xFF] = pack(inst, addr, size, cycles);
        };
        // Read-modify-write combinations: (zp,X) b+3, zp b+7, abs b+0xF, (zp),Y b+0x13, zp,X b+0x17,
        // abs,Y b+0x1B, abs,X b+0x1F.
        auto rmw = [&set](int32_t inst, int32_t b) {
            set(inst, b + 0x03, ADDR_PREIDXIND, 2, 8);
            set(inst, b + 0x07, ADDR_ZP, 2, 5);
            set(inst, b + 0x0F, ADDR_ABS, 3, 6);
            set(inst, b + 0x13, ADDR_POSTIDXIND, 2, 8);
            set(inst, b + 0x17, ADDR_ZPX, 2, 6);
            set(inst, b + 0x1B, ADDR_ABSY, 3, 7);
            set(inst, b + 0x1F, ADDR_ABSX, 3, 7);
        };
        rmw(INS_SLO, 0x00);
        rmw(INS_RLA, 0x20);
        rmw(INS_SRE, 0x40);
        rmw(INS_RRA, 0x60);
        rmw(INS_DCP, 0xC0);
        rmw(INS_ISC, 0xE0);
        set(INS_SAX, 0x83, ADDR_PREIDXIND, 2, 6);
        set(INS_SAX, 0x87, ADDR_ZP, 2, 3);
        set(INS_SAX, 0x8F, ADDR_ABS, 3, 4);
        set(INS_SAX, 0x97, ADDR_ZPY, 2, 4);
        set(INS_LAX, 0xA3, ADDR_PREIDXIND, 2, 6);
        set(INS_LAX, 0xA7, ADDR_ZP, 2, 3);
        set(INS_LAX, 0xAF, ADDR_ABS, 3, 4);
        set(INS_LAX, 0xB3, ADDR_POSTIDXIND, 2, 5);
        set(INS_LAX, 0xB7, ADDR_ZPY, 2, 4);
        set(INS_LAX, 0xBF, ADDR_ABSY, 3, 4);
        set(INS_ANC, 0x0B, ADDR_IMM, 2, 2);
        set(INS_ANC, 0x2B, ADDR_IMM, 2, 2);
        set(INS_ALR, 0x4B, ADDR_IMM, 2, 2);
        set(INS_ARR, 0x6B, ADDR_IMM, 2, 2);
        set(INS_ANE, 0x8B, ADDR_IMM, 2, 2);
        set(INS_LXA, 0xAB, ADDR_IMM, 2, 2);
        set(INS_SBX, 0xCB, ADDR_IMM, 2, 2);
        set(INS_SBC, 0xEB, ADDR_IMM, 2, 2);
        set(INS_SHA, 0x93, ADDR_POSTIDXIND, 2, 6);
        set(INS_SHA, 0x9F, ADDR_ABSY, 3, 5);
        set(INS_SHY, 0x9C, ADDR_ABSX, 3, 5);
        set(INS_SHX, 0x9E, ADDR_ABSY, 3, 5);
        set(INS_TAS, 0x9B, ADDR_ABSY, 3, 5);
        set(INS_LAS, 0xBB, ADDR_ABSY, 3, 4);
        for (int32_t op : {0x1A, 0x3A, 0x5A, 0x7A, 0xDA, 0xFA})
            set(INS_NOP, op, ADDR_IMP, 1, 2);
        for (int32_t op : {0x80, 0x82, 0x89, 0xC2, 0xE2})
            set(INS_NOP, op, ADDR_IMM, 2, 2);
        for (int32_t op : {0x04, 0x44, 0x64})
            set(INS_NOP, op, ADDR_ZP, 2, 3);
        for (int32_t op : {0x14, 0x34, 0x54, 0x74, 0xD4, 0xF4})
            set(INS_NOP, op, ADDR_ZPX, 2, 4);
        set(INS_NOP, 0x0C, ADDR_ABS, 3, 4);
        for (int32_t op : {0x1C, 0x3C, 0x5C, 0x7C, 0xDC, 0xFC})
            set(INS_NOP, op, ADDR_ABSX, 3, 4);
        for (int32_t op : {0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x92, 0xB2, 0xD2, 0xF2})
            set(INS_JAM, op, ADDR_IMP, 1, 2);
        return t;
    }
    // True for an opcode outside the documented set (traces mark it with '*').
    static constexpr bool isUnofficial(int32_t op) { return packedTable()[op & 0xFF] == 0xFF; }

    static constexpr int32_t pack(int32_t inst, int32_t addr, int32_t size, int32_t cycles) {
        return (inst & 0xFF) | ((addr & 0xFF) << 8) | ((size & 0xFF) << 16) | ((cycles & 0xFF) << 24);
    }

    // Field access of a packed entry.
    static constexpr int32_t instOf(int32_t e) { return e & 0xFF; }
    static constexpr int32_t modeOf(int32_t e) { return (e >> 8) & 0xFF; }
    static constexpr int32_t sizeOf(int32_t e) { return (e >> 16) & 0xFF; }
    static constexpr int32_t cyclesOf(int32_t e) { return (e >> 24) & 0xFF; }
};

} // namespace octopad
