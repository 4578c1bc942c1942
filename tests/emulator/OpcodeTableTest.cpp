// The opcode table: decoding of telling entries, the invalid bytes and the descriptive tables.
#include "emulator/cpu/OpcodeTable.h"

#include <gtest/gtest.h>

#include <algorithm>

using octopad::OpcodeTable;

// Exercises OpcodeTable by unpacking selected entries, counting the assigned ones and
// spot-checking the descriptive arrays. An opdata entry is one integer that the static accessors
// split into instruction, addressing mode, length in bytes and base cycles. Unassigned opcodes
// hold 0xFF instead, so code walking the table has to compare with that value before relying on
// the fields. The cycTable array covers every opcode and must match the packed cycles of the
// assigned ones.
TEST(OpcodeTableTest, DecodesTellingEntries) {
    // The rows cover every addressing mode named here at least once, including the rare zero
    // page,Y (0xB6, 0x96) and the indirect jump 0x6C.
    struct Case {
        int op, inst, mode, size, cycles;
    } cases[] = {
        {0x00, OpcodeTable::INS_BRK, OpcodeTable::ADDR_IMP, 1, 7},
        {0x0A, OpcodeTable::INS_ASL, OpcodeTable::ADDR_ACC, 1, 2},
        {0x20, OpcodeTable::INS_JSR, OpcodeTable::ADDR_ABS, 3, 6},
        {0x6C, OpcodeTable::INS_JMP, OpcodeTable::ADDR_INDABS, 3, 5},
        {0x91, OpcodeTable::INS_STA, OpcodeTable::ADDR_POSTIDXIND, 2, 6},
        {0x9D, OpcodeTable::INS_STA, OpcodeTable::ADDR_ABSX, 3, 5},
        {0xB6, OpcodeTable::INS_LDX, OpcodeTable::ADDR_ZPY, 2, 4},
        {0xBE, OpcodeTable::INS_LDX, OpcodeTable::ADDR_ABSY, 3, 4},
        {0xFE, OpcodeTable::INS_INC, OpcodeTable::ADDR_ABSX, 3, 7},
        {0xA9, OpcodeTable::INS_LDA, OpcodeTable::ADDR_IMM, 2, 2},
        {0x4C, OpcodeTable::INS_JMP, OpcodeTable::ADDR_ABS, 3, 3},
        {0xA1, OpcodeTable::INS_LDA, OpcodeTable::ADDR_PREIDXIND, 2, 6},
        {0xF1, OpcodeTable::INS_SBC, OpcodeTable::ADDR_POSTIDXIND, 2, 5},
        {0x96, OpcodeTable::INS_STX, OpcodeTable::ADDR_ZPY, 2, 4},
        {0x40, OpcodeTable::INS_RTI, OpcodeTable::ADDR_IMP, 1, 6},
        {0xF0, OpcodeTable::INS_BEQ, OpcodeTable::ADDR_REL, 2, 2},
    };
    OpcodeTable t;
    for (const auto& c : cases) {
        int32_t e = t.opdata[c.op];
        SCOPED_TRACE(c.op);
        EXPECT_EQ(OpcodeTable::instOf(e), c.inst);
        EXPECT_EQ(OpcodeTable::modeOf(e), c.mode);
        EXPECT_EQ(OpcodeTable::sizeOf(e), c.size);
        EXPECT_EQ(OpcodeTable::cyclesOf(e), c.cycles);
        EXPECT_EQ(t.cycTable[c.op], c.cycles) << "the descriptive cycle table agrees";
    }
}

TEST(OpcodeTableTest, OnlyTheDocumentedOpcodesAreAssigned) {
    OpcodeTable t;
    // The 6502 has 151 documented opcodes, which leaves 256 - 151 = 105 entries holding the
    // marker.
    EXPECT_EQ(std::count_if(t.opdata.begin(), t.opdata.end(), [](int32_t e) { return e != 0xFF; }), 151);
    // 0xEB is left unassigned too, although on the real chip it acts as a second immediate SBC.
    for (int op : {0x02, 0x04, 0x80, 0xFF, 0xEB}) {
        EXPECT_EQ(t.opdata[op], 0xFF);
        EXPECT_EQ(OpcodeTable::instOf(t.opdata[op]), 255);
        // Length 0 means that a program counter advanced by this field would not move past an
        // invalid byte.
        EXPECT_EQ(OpcodeTable::sizeOf(t.opdata[op]), 0);
        EXPECT_EQ(OpcodeTable::cyclesOf(t.opdata[op]), 0);
    }
    // Every documented entry agrees with the all-opcode cycle table.
    for (int op = 0; op < 256; ++op)
        if (t.opdata[op] != 0xFF) {
            // Compared only for assigned opcodes: an unassigned one unpacks to 0 cycles while
            // cycTable may hold a real count, such as 2 for 0x02.
            EXPECT_EQ(OpcodeTable::cyclesOf(t.opdata[op]), t.cycTable[op]) << op;
        }
}

TEST(OpcodeTableTest, DescriptiveTables) {
    OpcodeTable t;
    // Expected counts for the first sixteen opcodes, indexed by the opcode itself.
    const int row0[16] = {7, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(t.cycTable[i], row0[i]);
    EXPECT_EQ(t.cycTable[0xE2], 3);
    for (int op : {0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x92, 0xB2, 0xD2, 0xF2})
        EXPECT_EQ(t.cycTable[op], 2);
    // A description added or edited must keep the 20-character width, trailing spaces included.
    for (const auto& d : t.addrDesc)
        EXPECT_EQ(d.size(), 20u) << d;
    // Names are looked up by the INS_ constants, so the constants and the name list must stay in
    // the same order.
    EXPECT_EQ(t.instname[OpcodeTable::INS_ADC], "ADC");
    EXPECT_EQ(t.instname[OpcodeTable::INS_TYA], "TYA");
}
