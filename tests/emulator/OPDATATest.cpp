// The opcode table: decoding of telling entries, the invalid bytes and the descriptive tables.
#include "emulator/OPDATA.h"

#include <gtest/gtest.h>

#include <algorithm>

using octopad::OPDATA;

// Checks the packed opcode table against hand-written expectations. Each entry of opdata packs
// instruction, addressing mode, size and base cycles into one integer, which the static instOf,
// modeOf, sizeOf and cyclesOf unpack. The value 0xFF marks an unassigned opcode, and cycTable
// separately holds cycle counts for all 256 opcodes, so the two must agree wherever an opcode is
// assigned.
TEST(OPDATATest, DecodesTellingEntries) {
    // Cycles are base counts without page-crossing or taken-branch extras: 0xF1 lists 5 and 0xF0
    // lists 2, while the indexed stores 0x91 and 0x9D have their fixed 6 and 5.
    struct Case {
        int op, inst, mode, size, cycles;
    } cases[] = {
        {0x00, OPDATA::INS_BRK, OPDATA::ADDR_IMP, 1, 7},
        {0x0A, OPDATA::INS_ASL, OPDATA::ADDR_ACC, 1, 2},
        {0x20, OPDATA::INS_JSR, OPDATA::ADDR_ABS, 3, 6},
        {0x6C, OPDATA::INS_JMP, OPDATA::ADDR_INDABS, 3, 5},
        {0x91, OPDATA::INS_STA, OPDATA::ADDR_POSTIDXIND, 2, 6},
        {0x9D, OPDATA::INS_STA, OPDATA::ADDR_ABSX, 3, 5},
        {0xB6, OPDATA::INS_LDX, OPDATA::ADDR_ZPY, 2, 4},
        {0xBE, OPDATA::INS_LDX, OPDATA::ADDR_ABSY, 3, 4},
        {0xFE, OPDATA::INS_INC, OPDATA::ADDR_ABSX, 3, 7},
        {0xA9, OPDATA::INS_LDA, OPDATA::ADDR_IMM, 2, 2},
        {0x4C, OPDATA::INS_JMP, OPDATA::ADDR_ABS, 3, 3},
        {0xA1, OPDATA::INS_LDA, OPDATA::ADDR_PREIDXIND, 2, 6},
        {0xF1, OPDATA::INS_SBC, OPDATA::ADDR_POSTIDXIND, 2, 5},
        {0x96, OPDATA::INS_STX, OPDATA::ADDR_ZPY, 2, 4},
        {0x40, OPDATA::INS_RTI, OPDATA::ADDR_IMP, 1, 6},
        {0xF0, OPDATA::INS_BEQ, OPDATA::ADDR_REL, 2, 2},
    };
    OPDATA t;
    for (const auto& c : cases) {
        int32_t e = t.opdata[c.op];
        SCOPED_TRACE(c.op);
        EXPECT_EQ(OPDATA::instOf(e), c.inst);
        EXPECT_EQ(OPDATA::modeOf(e), c.mode);
        EXPECT_EQ(OPDATA::sizeOf(e), c.size);
        EXPECT_EQ(OPDATA::cyclesOf(e), c.cycles);
        EXPECT_EQ(t.cycTable[c.op], c.cycles) << "the descriptive cycle table agrees";
    }
}

TEST(OPDATATest, OnlyTheDocumentedOpcodesAreAssigned) {
    OPDATA t;
    EXPECT_EQ(std::count_if(t.opdata.begin(), t.opdata.end(), [](int32_t e) { return e != 0xFF; }), 151);
    for (int op : {0x02, 0x04, 0x80, 0xFF, 0xEB}) {
        EXPECT_EQ(t.opdata[op], 0xFF);
        // The marker fills only the instruction field, so it decodes as instruction 255 with size
        // and cycles 0.
        EXPECT_EQ(OPDATA::instOf(t.opdata[op]), 255);
        EXPECT_EQ(OPDATA::sizeOf(t.opdata[op]), 0);
        EXPECT_EQ(OPDATA::cyclesOf(t.opdata[op]), 0);
    }
    // Every documented entry agrees with the all-opcode cycle table.
    for (int op = 0; op < 256; ++op)
        if (t.opdata[op] != 0xFF) {
            EXPECT_EQ(OPDATA::cyclesOf(t.opdata[op]), t.cycTable[op]) << op;
        }
}

TEST(OPDATATest, DescriptiveTables) {
    OPDATA t;
    // Opcodes 0x00 to 0x0F in order, unassigned ones included: 0x02 takes 2 and 0x03 takes 8.
    const int row0[16] = {7, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(t.cycTable[i], row0[i]);
    // Pinned apart from the list below, whose opcodes all hold 2.
    EXPECT_EQ(t.cycTable[0xE2], 3);
    for (int op : {0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x92, 0xB2, 0xD2, 0xF2})
        EXPECT_EQ(t.cycTable[op], 2);
    // Descriptions are padded to one width of 20 characters.
    for (const auto& d : t.addrDesc)
        EXPECT_EQ(d.size(), 20u) << d;
    // The alphabetically first and last documented mnemonics; a name missing between them would
    // shift an index.
    EXPECT_EQ(t.instname[OPDATA::INS_ADC], "ADC");
    EXPECT_EQ(t.instname[OPDATA::INS_TYA], "TYA");
}
