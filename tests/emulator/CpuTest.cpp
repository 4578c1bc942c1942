// The CPU: addressing, the cycle table with the NMOS timing rules, flags, stack, interrupts,
// invalid opcodes, reset state and the state record.
#include "EmuFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

using octopad::Cpu;
using octopad::test::Machine;

namespace {

// One row of the timing table. The bytes go to the given address, the registers, the zero flag and
// any poked memory are set, and a single emulate() call has to return the expected number of
// cycles.
struct CycleCase {
    const char* name;
    int32_t at; // address of the opcode
    std::vector<int> code;
    int x, y;
    std::vector<std::pair<int, int>> poke; // memory set before the step
    // The flag is kept inverted, so a BEQ row with 0 here takes the branch (3 or 4 cycles), and
    // the same bytes with 1 fall through in 2.
    int zero;                              // F_ZERO before the step (0 = Z set)
    int expected;
};

} // namespace

// A crossing costs a cycle only where the instruction could have finished without the carry: LDA
// $12FF,X with X=1 reaches $1300 and takes 5 instead of 4. Stores and read-modify-writes spend
// that cycle either way, so STA abs,X is 5 in both rows.
TEST(CpuTest, CycleTableWithPageCrossingsAndBranches) {
    // Branch rows compare the target's page with that of the next instruction, not of the branch.
    // BEQ +$20 at $80F0 continues from $80F2 and lands on $8112, another page, so 4 cycles. BEQ
    // -16 at $8100 goes from $8102 back to $80F2, also 4. BNE +0 at $80FE has both next
    // instruction and target at $8100, so 3.
    const CycleCase cases[] = {
        {"LDA abs,X without crossing", 0x8000, {0xBD, 0x00, 0x12}, 1, 0, {}, 1, 4},
        {"LDA abs,X crossing", 0x8000, {0xBD, 0xFF, 0x12}, 1, 0, {}, 1, 5},
        {"LDA abs,Y crossing", 0x8000, {0xB9, 0xFF, 0x12}, 0, 1, {}, 1, 5},
        {"STA abs,X crossing or not: 5", 0x8000, {0x9D, 0xFF, 0x12}, 1, 0, {}, 1, 5},
        {"STA abs,X no crossing: 5", 0x8000, {0x9D, 0x00, 0x12}, 1, 0, {}, 1, 5},
        {"ASL abs,X crossing: 7", 0x8000, {0x1E, 0xFF, 0x12}, 1, 0, {}, 1, 7},
        {"LDA (zp),Y no crossing", 0x8000, {0xB1, 0x20}, 0, 1, {{0x20, 0x00}, {0x21, 0x03}}, 1, 5},
        {"LDA (zp),Y crossing", 0x8000, {0xB1, 0x20}, 0, 1, {{0x20, 0xFF}, {0x21, 0x03}}, 1, 6},
        {"AND (zp),Y crossing", 0x8000, {0x31, 0x20}, 0, 1, {{0x20, 0xFF}, {0x21, 0x03}}, 1, 6},
        {"ORA (zp),Y crossing", 0x8000, {0x11, 0x20}, 0, 1, {{0x20, 0xFF}, {0x21, 0x03}}, 1, 6},
        {"SBC (zp),Y crossing", 0x8000, {0xF1, 0x20}, 0, 1, {{0x20, 0xFF}, {0x21, 0x03}}, 1, 6},
        {"EOR (zp),Y crossing", 0x8000, {0x51, 0x20}, 0, 1, {{0x20, 0xFF}, {0x21, 0x03}}, 1, 6},
        {"CMP (zp),Y crossing", 0x8000, {0xD1, 0x20}, 0, 1, {{0x20, 0xFF}, {0x21, 0x03}}, 1, 6},
        {"STA (zp),Y crossing: 6", 0x8000, {0x91, 0x20}, 0, 1, {{0x20, 0xFF}, {0x21, 0x03}}, 1, 6},
        {"LDA (zp,X) pointer past $FF: no extra cycle", 0x8000, {0xA1, 0xFF}, 1, 0, {}, 1, 6},
        {"LDA (zp,X) X=$81 from $80: no extra cycle", 0x8000, {0xA1, 0x80}, 0x81, 0, {}, 1, 6},
        {"branch not taken", 0x8000, {0xF0, 0x10}, 0, 0, {}, 1, 2},
        {"branch taken, same page", 0x8000, {0xF0, 0x10}, 0, 0, {}, 0, 3},
        {"branch taken forward into the next page", 0x80F0, {0xF0, 0x20}, 0, 0, {}, 0, 4},
        {"branch taken backward into the previous page", 0x8100, {0xF0, 0xF0}, 0, 0, {}, 0, 4},
        // BEQ at $CFFE: the next instruction is at $D000, the target $D005 in the same page.
        {"branch across from its own page, target in the next instruction's page",
         0xCFFE,
         {0xF0, 0x05},
         0,
         0,
         {},
         0,
         3},
        {"branch to the next instruction's page start from the page before",
         0x80FE,
         {0xD0, 0x00},
         0,
         0,
         {},
         1,
         3},
        {"JSR", 0x8000, {0x20, 0x00, 0x90}, 0, 0, {}, 1, 6},
        {"JMP indirect", 0x8000, {0x6C, 0x00, 0x03}, 0, 0, {}, 1, 5},
        {"INC zp,X", 0x8000, {0xF6, 0x10}, 1, 0, {}, 1, 6},
        {"PLA", 0x8000, {0x68}, 0, 0, {}, 1, 4},
        {"BRK", 0x8000, {0x00}, 0, 0, {}, 1, 7},
    };
    // Each row runs on a machine of its own, so no memory, flag or pending interrupt carries over
    // from the row before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        m.loadSimple();
        std::initializer_list<int> none{};
        // The call with an empty list only sets the starting point; the row's bytes are in a
        // vector, which does not convert to an initializer list, so the loop below stores them.
        // The expected counts leave no room for a 7-cycle reset entry, so the reset request that a
        // load leaves pending must be gone after this call.
        m.program(c.at, none);
        for (size_t i = 0; i < c.code.size(); ++i)
            m.cpu().mem[c.at + i] = c.code[i];
        for (auto [a, v] : c.poke)
            m.cpu().mem[a] = v;
        m.cpu().REG_X = c.x;
        m.cpu().REG_Y = c.y;
        m.cpu().F_ZERO = c.zero;
        // One call runs one instruction and returns its cycles. An interrupt entry taken in that
        // call would add 7 to the result.
        EXPECT_EQ(m.cpu().emulate(), c.expected);
    }
}

// REG_PC rests one byte before the next opcode, which is why these tests compare REG_PC + 1 with
// an address.
TEST(CpuTest, BranchTargetsAndProgramCounterConvention) {
    Machine m;
    m.loadSimple();
    m.program(0xCFFE, {0xF0, 0x05});
    m.cpu().F_ZERO = 0;
    m.cpu().emulate();
    // The offset counts from the instruction after the branch: $CFFE + 2 + 5 = $D005.
    EXPECT_EQ(m.cpu().REG_PC + 1, 0xD005);
    // $FC is -4, so the target is $8100 + 2 - 4 = $80FE. F_ZERO is nonzero, meaning Z is clear,
    // and BNE branches.
    m.program(0x8100, {0xD0, 0xFC}); // BNE -4
    m.cpu().F_ZERO = 1;
    m.cpu().emulate();
    EXPECT_EQ(m.cpu().REG_PC + 1, 0x80FE);
}

// A pointer at $FF takes its low byte from $FF and its high byte from $00, giving $1234, which
// reads RAM $0234 and yields 0x77. Taking the high byte from $0100 would give $5634 and load 0x99.
TEST(CpuTest, ZeroPagePointersWrapInsideTheZeroPage) {
    Machine m;
    m.loadSimple();
    Cpu& c = m.cpu();
    c.mem[0xFF] = 0x34;
    c.mem[0x00] = 0x12;
    c.mem[0x100] = 0x56; // must not be used
    // The raw array cell holds 0, so a load that failed to fold the mirror down to $0234 would
    // return 0 and not 0x77.
    c.mem[0x1234] = 0;   // RAM mirror of $0234
    c.mem[0x0234] = 0x77;
    c.mem[0x5634] = 0x99;
    m.program(0x8000, {0xB1, 0xFF}); // LDA ($FF),Y
    c.REG_Y = 0;
    c.emulate();
    EXPECT_EQ(c.REG_ACC, 0x77);
    m.program(0x8000, {0xA1, 0xFF}); // LDA ($FF,X)
    c.REG_X = 0;
    // Clearing the accumulator keeps the 0x77 of the previous load from satisfying the next check.
    c.REG_ACC = 0;
    c.emulate();
    EXPECT_EQ(c.REG_ACC, 0x77);
    m.program(0x8000, {0xA1, 0xFE}); // LDA ($FE,X) with X=1 -> pointer at $FF/$00
    c.REG_X = 1;
    c.REG_ACC = 0;
    c.emulate();
    EXPECT_EQ(c.REG_ACC, 0x77);
}

// Two of the sums: zp,X with $F0 + $20 is $110 and must drop to $10, where 0x5A lies, while $110
// holds 0xEE. Absolute $FFF0 + $20 is $10010 and must drop to $0010. The page-crossing rows put
// 0xEE at the address without the carry, so $02F0 + $44 has to read $0334 and not $0234.
TEST(CpuTest, AddressingModesReadTheRightByte) {
    // Each load finds 0x5A at the address its mode names; the address a missing wrap would
    // reach holds 0xEE instead.
    struct Case {
        const char* name;
        std::vector<int> code;
        int x, y;
        std::vector<std::pair<int, int>> poke;
        // The zp,Y row uses opcode $B6, which loads X, so its result has to be looked for in
        // REG_X.
        bool intoX; // LDX instead of LDA
    } cases[] = {
        {"immediate", {0xA9, 0x5A}, 0, 0, {}, false},
        {"zero page", {0xA5, 0x10}, 0, 0, {{0x10, 0x5A}}, false},
        {"zp,X wraps in the zero page", {0xB5, 0xF0}, 0x20, 0, {{0x10, 0x5A}, {0x110, 0xEE}}, false},
        {"zp,Y wraps in the zero page", {0xB6, 0xF0}, 0, 0x20, {{0x10, 0x5A}, {0x110, 0xEE}}, true},
        {"absolute", {0xAD, 0x34, 0x02}, 0, 0, {{0x234, 0x5A}}, false},
        {"abs,X crosses a page", {0xBD, 0xF0, 0x02}, 0x44, 0, {{0x334, 0x5A}, {0x234, 0xEE}}, false},
        {"abs,Y", {0xB9, 0x00, 0x02}, 0, 0x34, {{0x234, 0x5A}}, false},
        {"abs,X wraps past $FFFF", {0xBD, 0xF0, 0xFF}, 0x20, 0, {{0x10, 0x5A}}, false},
        {"(zp,X) index wraps in the zero page",
         {0xA1, 0xF0},
         0x20,
         0,
         {{0x10, 0x34}, {0x11, 0x02}, {0x110, 0x00}, {0x111, 0x03}, {0x234, 0x5A}, {0x300, 0xEE}},
         false},
        {"(zp),Y crosses a page",
         {0xB1, 0x20},
         0,
         0x44,
         {{0x20, 0xF0}, {0x21, 0x02}, {0x334, 0x5A}, {0x234, 0xEE}},
         false},
        {"(zp),Y wraps past $FFFF", {0xB1, 0x20}, 0, 0x20, {{0x20, 0xF0}, {0x21, 0xFF}, {0x10, 0x5A}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        m.loadSimple();
        Cpu& cpu = m.cpu();
        // Only the starting address is wanted here; the bytes follow from the vector.
        m.program(0x8000, {});
        for (size_t i = 0; i < c.code.size(); ++i)
            cpu.mem[0x8000 + i] = c.code[i];
        for (auto [a, v] : c.poke)
            cpu.mem[a] = v;
        cpu.REG_X = c.x;
        cpu.REG_Y = c.y;
        cpu.emulate();
        EXPECT_EQ(c.intoX ? cpu.REG_X : cpu.REG_ACC, 0x5A);
        // The next opcode must lie directly behind the operands, so a mode that fetched one byte
        // too many or too few fails even when it loaded the right value. A three-byte row ends at
        // $8003.
        EXPECT_EQ(cpu.REG_PC + 1, 0x8000 + static_cast<int>(c.code.size()));
    }
}

// The pointer's high byte is fetched without a carry into the page number. JMP ($10FF) reads $10FF
// and $1000, and JMP ($02FF) reads $02FF and $0200.
TEST(CpuTest, IndirectJumpStaysInThePointersPage) {
    Machine m;
    m.loadSimple();
    Cpu& c = m.cpu();
    c.mem[0x00FF] = 0x34; // $10FF through the 2 KB mirroring
    c.mem[0x0000] = 0x12; // $1000
    m.program(0x8000, {0x6C, 0xFF, 0x10});
    c.emulate();
    EXPECT_EQ(c.REG_PC + 1, 0x1234);
    c.mem[0x02FF] = 0x78;
    c.mem[0x0200] = 0x56;
    // With a carry the high byte would come from here and the jump would go to $EE78 instead of
    // $5678.
    c.mem[0x0300] = 0xEE;
    m.program(0x8000, {0x6C, 0xFF, 0x02});
    c.emulate();
    EXPECT_EQ(c.REG_PC + 1, 0x5678);
}

// SBC treats carry as "no borrow": 5 - 4 with carry clear takes one more off and gives 0, with
// carry set because nothing was borrowed. 0x50 - 0xB0 borrows and gives 0xA0, so carry is clear,
// and overflow is set because a positive minus a negative came out negative. 0x80 + 0x80 + 1 is
// 0x101, leaving 0x01 with carry and overflow.
TEST(CpuTest, AdcSbcFlags) {
    struct Case {
        // The carry and decimal fields are inputs; the result and the four fields after it are
        // what the instruction must leave.
        int op, a, m, carry, decimal, result, c, v, n, z;
    } cases[] = {
        {0x69, 0x50, 0x50, 0, 0, 0xA0, 0, 1, 1, 0},
        {0x69, 0xFF, 0x01, 0, 0, 0x00, 1, 0, 0, 1},
        {0x69, 0x80, 0x80, 1, 0, 0x01, 1, 1, 0, 0},
        {0x69, 0x09, 0x01, 0, 1, 0x0A, 0, 0, 0, 0}, // no decimal mode
        {0xE9, 0x50, 0xF0, 1, 0, 0x60, 0, 0, 0, 0},
        {0xE9, 0x50, 0xB0, 1, 0, 0xA0, 0, 1, 1, 0},
        {0xE9, 0x00, 0x01, 1, 0, 0xFF, 0, 0, 1, 0},
        {0xE9, 0x05, 0x05, 1, 0, 0x00, 1, 0, 0, 1},
        {0xE9, 0x05, 0x04, 0, 1, 0x00, 1, 0, 0, 1},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << t.op << " " << t.a << " " << t.m);
        Machine m;
        m.loadSimple();
        // Both opcodes used in the table are immediate forms, so the operand simply follows the
        // opcode.
        m.program(0x8000, {t.op, t.m});
        Cpu& c = m.cpu();
        c.REG_ACC = t.a;
        c.F_CARRY = t.carry;
        c.F_DECIMAL = t.decimal;
        c.emulate();
        EXPECT_EQ(c.REG_ACC, t.result);
        EXPECT_EQ(c.F_CARRY, t.c);
        EXPECT_EQ(c.F_OVERFLOW, t.v);
        EXPECT_EQ(c.F_SIGN, t.n);
        // F_ZERO is 0 when Z is set, the reverse of the table's column, so the two are compared as
        // conditions and not as numbers.
        EXPECT_EQ(c.F_ZERO == 0, t.z == 1);
    }
}

TEST(CpuTest, StackAndStatusPushes) {
    Machine m;
    m.loadSimple();
    Cpu& c = m.cpu();
    // PHP pushes B and bit 5 set; PLP forces bit 5 back to 1.
    m.program(0x8000, {0x08, 0xA9, 0x00, 0x48, 0x28});
    // REG_SP holds the full address including page 1, and points at the free slot the next push
    // fills.
    c.REG_SP = 0x1FD;
    c.setStatus(0x00);
    c.emulate();
    // All flags were cleared, so the 0x30 consists purely of the two bits that the push adds.
    EXPECT_EQ(c.mem[0x1FD], 0x30);
    c.emulate();
    c.emulate(); // PHA 0
    c.emulate(); // PLP 0
    EXPECT_EQ(c.F_NOTUSED, 1);
    // LDA #0 had set Z two instructions earlier, so finding it clear shows that the flag came from
    // the pulled byte.
    EXPECT_EQ(c.F_ZERO != 0, true) << "Z clear after pulling 0";

    // BRK at $C000 pushes C0, 02 and the status with B set; RTI resumes at $C002.
    Machine b;
    auto img = octopad::test::makeImage(1, 1);
    // The last of the three vectors is the one BRK goes through, so the handler is at $D000.
    octopad::test::setVectors(img, 1, 0x9000, 0x8000, 0xD000);
    b.store["brk"] = img;
    b.nes->loadROM("brk");
    Cpu& k = b.cpu();
    b.program(0xC000, {0x00});
    k.mem[0xD000] = 0x40; // RTI
    k.REG_SP = 0x1FD;
    k.setStatus(0x20);
    EXPECT_EQ(k.emulate(), 7);
    // The pushed address is the opcode's plus 2, skipping the byte behind BRK: $C000 + 2 = $C002,
    // high byte first.
    EXPECT_EQ(k.mem[0x1FD], 0xC0);
    EXPECT_EQ(k.mem[0x1FC], 0x02);
    EXPECT_EQ(k.mem[0x1FB] & 0x30, 0x30);
    EXPECT_EQ(k.F_INTERRUPT, 1);
    EXPECT_EQ(k.REG_PC + 1, 0xD000);
    k.emulate();
    // RTI resumes at the pulled address itself, with no 1 added as RTS would do.
    EXPECT_EQ(k.REG_PC + 1, 0xC002);
}

// $FFFF and $0000 are the two ends where the program counter convention has to wrap, and neither
// may be treated as a special end of the program.
TEST(CpuTest, ReturnsThroughFFFFAreOrdinary) {
    Machine m;
    m.loadSimple();
    Cpu& c = m.cpu();
    m.program(0x8000, {0x60}); // RTS pulling $FFFF
    // A pull moves the pointer up before it reads, so with $1FB the two address bytes come from
    // $1FC and $1FD.
    c.REG_SP = 0x1FB;
    c.mem[0x1FC] = 0xFF;
    c.mem[0x1FD] = 0xFF;
    EXPECT_EQ(c.emulate(), 6);
    // RTS continues one past the pulled address, and REG_PC rests one before the next opcode, so
    // the two offsets cancel and the pulled value is kept as it is.
    EXPECT_EQ(c.REG_PC, 0xFFFF);
    c.mem[0x0000] = 0xEA; // next opcode wraps to $0000
    EXPECT_EQ(c.emulate(), 2);
    EXPECT_EQ(c.REG_PC + 1, 0x0001);

    m.program(0x8000, {0x40}); // RTI pulling status and $0000
    c.REG_SP = 0x1FA;
    c.mem[0x1FB] = 0x00;
    c.mem[0x1FC] = 0x00;
    c.mem[0x1FD] = 0x00;
    EXPECT_EQ(c.emulate(), 6);
    // RTI resumes at $0000, so REG_PC has to be one less, which wraps to $FFFF. The pulled status
    // was 0, yet bit 5 still reads as 1.
    EXPECT_EQ(c.REG_PC, 0xFFFF);
    EXPECT_EQ(c.F_NOTUSED, 1);
}

// No game is loaded, so these are the values of the machine as constructed.
TEST(CpuTest, FreshResetState) {
    Machine m;
    Cpu& c = m.cpu();
    EXPECT_EQ(c.REG_SP, 0x100) << "the reset sequence takes 3 off: $FD";
    // One before $8000, by the convention that REG_PC precedes the next opcode.
    EXPECT_EQ(c.REG_PC, 0x7FFF);
    EXPECT_EQ(c.F_INTERRUPT, 1);
    EXPECT_EQ(c.F_ZERO, 1);
    // The bases are the four 2 KB images of RAM, each of which must show the same start pattern.
    for (int base : {0x0000, 0x0800, 0x1000, 0x1800}) {
        EXPECT_EQ(c.load(base + 0x08), 0xF7);
        EXPECT_EQ(c.load(base + 0x09), 0xEF);
        EXPECT_EQ(c.load(base + 0x0A), 0xDF);
        EXPECT_EQ(c.load(base + 0x0F), 0xBF);
        EXPECT_EQ(c.load(base + 0x10), 0xFF);
    }
    c.write(0x0800, 0x42);
    EXPECT_EQ(c.load(0x0000), 0x42);
    EXPECT_EQ(c.load(0x1800), 0x42);
    // The two bytes fold separately: $17FF reads RAM $07FF, and $1800 reads RAM $0000, which holds
    // the 0x42 just written.
    EXPECT_EQ(c.load16bit(0x17FF), c.load(0x07FF) | (0x42 << 8));
}

// Loading a game does not jump to its start. It leaves a reset request that the next emulate()
// turns into the jump through the vector, here $8123.
TEST(CpuTest, ResetRequestEntersThroughTheVector) {
    Machine m;
    m.loadSimple("game", 0x8123);
    Cpu& c = m.cpu();
    EXPECT_TRUE(c.irqRequested);
    EXPECT_EQ(c.irqType, Cpu::IRQ_RESET);
    // The opcode is stored directly because program() would set another starting point and drop
    // the reset under test.
    c.mem[0x8123] = 0xEA;
    // The entry and the first instruction behind it run in the same call, hence the sum.
    EXPECT_EQ(c.emulate(), 7 + 2) << "reset entry (7) and the NOP (2)";
    EXPECT_EQ(c.REG_PC + 1, 0x8124);
    EXPECT_FALSE(c.irqRequested);
}

TEST(CpuTest, MaskedIrqWaitsAndCanBeWithdrawn) {
    Machine m;
    m.loadSimple();
    Cpu& c = m.cpu();
    m.program(0x8000, {0xEA, 0x58, 0xEA, 0xEA}); // NOP, CLI, NOP, NOP
    c.mem[0xA000] = 0xEA;
    c.F_INTERRUPT = 1;
    c.REG_SP = 0x1FD;
    c.requestIrq(Cpu::IRQ_NORMAL, Cpu::IRQ_SRC_APU_FRAME);
    EXPECT_EQ(c.emulate(), 2) << "I set: the request waits";
    EXPECT_TRUE(c.irqRequested);
    EXPECT_EQ(c.emulate(), 2) << "CLI polls before I changes";
    EXPECT_EQ(c.emulate(), 2) << "one more instruction runs after CLI";
    EXPECT_EQ(c.emulate(), 7 + 2) << "taken once I is clear";
    EXPECT_EQ(c.REG_PC + 1, 0xA001);
    EXPECT_EQ(c.mem[0x1FB] & 0x30, 0x20) << "IRQ pushes B clear, bit 5 set";
    // The entry pushes the high byte at $1FD, the low byte at $1FC and the status at $1FB,
    // starting from the $1FD set above.
    EXPECT_EQ((c.mem[0x1FD] << 8) | c.mem[0x1FC], 0x8003) << "returns to the instruction it came before";
    EXPECT_EQ(c.F_INTERRUPT, 1);
    EXPECT_FALSE(c.irqRequested);

    // A source that acknowledges before the CPU services it withdraws its request; another
    // source's request stays.
    c.F_INTERRUPT = 1;
    c.requestIrq(Cpu::IRQ_NORMAL, Cpu::IRQ_SRC_DMC);
    c.requestIrq(Cpu::IRQ_NORMAL, Cpu::IRQ_SRC_MAPPER);
    // irqRequested stays true as long as another source remains, so each source has to be
    // withdrawn by its own bit.
    c.clearIrq(Cpu::IRQ_SRC_DMC);
    EXPECT_TRUE(c.irqRequested);
    c.clearIrq(Cpu::IRQ_SRC_MAPPER);
    EXPECT_FALSE(c.irqRequested);
    m.program(0x8000, {0x58, 0xEA});
    c.emulate();
    EXPECT_EQ(c.emulate(), 2) << "nothing left to take";

    // Taking the IRQ consumes every source except a line that its device holds: that one is
    // still asserted (and interrupts again once I is clear) until the device withdraws it.
    m.program(0x8000, {0xEA, 0xEA});
    c.REG_PC = 0x7FFF;
    c.F_INTERRUPT = 0;
    // Marks the frame line as held by its device. The mapper line is not marked, so entering the
    // handler drops it.
    c.heldIrqLines = Cpu::IRQ_SRC_APU_FRAME;
    c.requestIrq(Cpu::IRQ_NORMAL, Cpu::IRQ_SRC_APU_FRAME);
    c.requestIrq(Cpu::IRQ_NORMAL, Cpu::IRQ_SRC_MAPPER);
    EXPECT_EQ(c.emulate(), 2) << "seen by the instruction's poll";
    EXPECT_EQ(c.emulate(), 7 + 2);
    // Only the held line is left in the set. It does not re-enter at once because the entry has
    // set I.
    EXPECT_EQ(c.irqLines, Cpu::IRQ_SRC_APU_FRAME);
    EXPECT_TRUE(c.irqRequested);
    c.clearIrq(Cpu::IRQ_SRC_APU_FRAME);
    EXPECT_FALSE(c.irqRequested);
}

TEST(CpuTest, NmiPriorityAndEntry) {
    Machine m;
    m.loadSimple();
    Cpu& c = m.cpu();
    m.program(0x8000, {0xEA, 0xEA});
    c.mem[0x9000] = 0xEA;
    c.mem[0xA000] = 0xEA;
    c.REG_SP = 0x1FD;
    c.F_INTERRUPT = 0;
    // The NMI is requested first so that the following IRQ gets the chance to overwrite irqType,
    // which it must not do.
    c.requestIrq(Cpu::IRQ_NMI);
    c.requestIrq(Cpu::IRQ_NORMAL, Cpu::IRQ_SRC_MAPPER);
    EXPECT_EQ(c.irqType, Cpu::IRQ_NMI) << "a normal request does not replace a pending NMI";
    EXPECT_EQ(c.emulate(), 2) << "the NOP's poll sees it";
    EXPECT_EQ(c.emulate(), 7 + 2);
    EXPECT_EQ(c.REG_PC + 1, 0x9001);
    EXPECT_EQ(c.F_INTERRUPT, 1) << "NMI entry sets I";
    EXPECT_EQ(c.mem[0x1FB] & 0x30, 0x20) << "NMI pushes B clear";
    EXPECT_TRUE(c.irqRequested) << "the IRQ stays pending behind the NMI";
    EXPECT_EQ(c.irqType, Cpu::IRQ_NORMAL);

    // The NMI is an edge of (vertical blank flag AND $2000 bit 7): enabling the bit during the
    // vertical blank gives one, writing it again while enabled gives none, and with the bit
    // clear the flag gives none.
    Machine n;
    n.loadSimple();
    Cpu& d = n.cpu();
    n.program(0x8000, {0xEA});
    d.write(0x2000, 0x00);
    // The flag stays set for the rest of this part, so each later change comes from the write to
    // $2000 alone.
    n.nes->ppu->setStatusFlag(octopad::Ppu::STATUS_VBLANK, true);
    EXPECT_FALSE(d.irqRequested) << "the flag alone with the bit clear";
    d.write(0x2000, 0x80);
    EXPECT_TRUE(d.irqRequested);
    EXPECT_EQ(d.irqType, Cpu::IRQ_NMI);
    // Dropped by hand so that a further request would be visible.
    d.irqRequested = false;
    d.write(0x2000, 0x80);
    EXPECT_FALSE(d.irqRequested) << "no edge while already enabled";
    d.write(0x2000, 0x00);
    d.write(0x2000, 0x80);
    EXPECT_TRUE(d.irqRequested) << "off and on again: another edge";
}

// After the bad opcode the CPU stays in its crashed state until a reset. Later calls still return
// JAM_CYCLES but run nothing and repeat no message.
TEST(CpuTest, InvalidOpcodeStopsTheCpuOnce) {
    Machine m;
    m.loadSimple();
    Cpu& c = m.cpu();
    m.program(0xC6BD, {0x02, 0xA9}); // JAM
    // Emptied so that the count below covers only what the bad opcode reports.
    m.status.clear();
    EXPECT_EQ(c.emulate(), Cpu::JAM_CYCLES);
    EXPECT_TRUE(c.crash);
    EXPECT_EQ(c.emulate(), Cpu::JAM_CYCLES) << "a crashed CPU still reports cycles";
    ASSERT_EQ(m.status.size(), 1u);
    EXPECT_EQ(m.status[0], "Game crashed, invalid opcode at address $C6BD");
    // One before $C6BD: the program counter stays on the bad opcode, even after the second call.
    EXPECT_EQ(c.REG_PC, 0xC6BC);
    m.nes->reset();
    EXPECT_FALSE(c.crash);
}

TEST(CpuTest, StateRecordRoundTripAndRefusal) {
    Machine m;
    m.loadSimple();
    Cpu& c = m.cpu();
    c.REG_ACC = 0x12;
    c.REG_SP = 0x1C0;
    c.mem[0x0345] = 0x99;
    // A pending source gives the trailing four bytes a value that can be recognised after loading.
    c.requestIrq(Cpu::IRQ_NORMAL, Cpu::IRQ_SRC_DMC);
    auto rec = c.ToBytes();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->size(), 263258u + 4u) << "the classic record plus the trailing IRQ lines";

    Machine other;
    other.loadSimple();
    ASSERT_TRUE(other.cpu().FromBytes(*rec));
    EXPECT_EQ(other.cpu().REG_ACC, 0x12);
    EXPECT_EQ(other.cpu().REG_SP, 0x1C0);
    EXPECT_EQ(other.cpu().mem[0x0345], 0x99);
    EXPECT_EQ(other.cpu().irqLines, Cpu::IRQ_SRC_DMC);

    // A classic record without the trailing field still loads.
    std::vector<uint8_t> classic(rec->begin(), rec->end() - 4);
    Machine third;
    ASSERT_TRUE(third.cpu().FromBytes(classic));
    EXPECT_TRUE(third.cpu().irqRequested);

    // A damaged record is refused and changes nothing.
    std::vector<uint8_t> bad(rec->begin(), rec->begin() + 1000);
    // Differs from the 0x12 in the record, so a refused load that had already copied the register
    // would show.
    c.REG_ACC = 0x34;
    EXPECT_FALSE(c.FromBytes(bad));
    EXPECT_EQ(c.REG_ACC, 0x34);
}

namespace {

// These stand in the write field of an expected access, so a row can be read as address,
// direction, value.
constexpr bool R = false, W = true;
constexpr int ANY = -1; // a read whose value the case does not fix

// The bus list has one entry per cycle, so its length is also the expected cycle count. The stack
// pointer is given as a full address in page 1, and the zero field is inverted as in the cycle
// table.
struct BusCase {
    const char* name;
    int32_t at;
    std::vector<int> code;
    int a, x, y, sp, zero;
    std::vector<std::pair<int, int>> poke;
    std::vector<std::tuple<int, bool, int>> bus; // address, write, value (ANY)
};

// A board through which every program read passes: it raises its IRQ line in the first access
// at or after a given cycle.
class IrqAtCycle : public octopad::Mapper {
  public:
    using Mapper::Mapper;
    // Negative means nothing is armed; otherwise it is compared with the CPU's own clock.
    int64_t at = -1;
    int32_t load(int32_t address) override {
        // Writes do not come through here, so no read may fall on the exact cycle; the comparison
        // then catches the next one.
        if (at >= 0 && nes.cpu->clock >= at) {
            nes.cpu->requestIrq(Cpu::IRQ_NORMAL, Cpu::IRQ_SRC_MAPPER);
            // Disarmed after the first request, or every later read would raise the line again.
            at = -1;
        }
        return Mapper::load(address);
    }
    // Answering false keeps program reads from being served straight from CPU memory, which would
    // bypass load() and its trigger.
    bool loadsFromCpuMemory() const override { return false; }
};

} // namespace

// The extra accesses matter because a read or write of a device register can have side effects.
// The log holds addresses as the CPU puts them out, before RAM mirroring: LDA $12FF,X shows $1200
// and $1300 though the bytes come from $0200 and $0300.
TEST(CpuTest, EachCycleIsOneBusAccessInTheHardwaresOrder) {
    // Some of the less obvious entries: a branch from $80F2 by $20 first reads $8012, the low byte
    // of $8112 without the carry. JSR pushes $8002, the address of its last operand byte, and RTS
    // reads the pulled $9002 before it moves on to $9003. SLO writes back 0x81 unchanged, then
    // 0x81 shifted left, which is 0x02 in eight bits.
    const BusCase cases[] = {
        {"implied: the next byte is read and dropped",
         0x8000,
         {0xEA, 0x5A},
         0,
         0,
         0,
         0x1FD,
         1,
         {},
         {{0x8000, R, 0xEA}, {0x8001, R, 0x5A}}},
        {"immediate", 0x8000, {0xA9, 0x42}, 0, 0, 0, 0x1FD, 1, {}, {{0x8000, R, 0xA9}, {0x8001, R, 0x42}}},
        {"zp,X reads the unindexed address first",
         0x8000,
         {0xB5, 0x10},
         0,
         5,
         0,
         0x1FD,
         1,
         {{0x15, 0x77}},
         {{0x8000, R, 0xB5}, {0x8001, R, 0x10}, {0x0010, R, ANY}, {0x0015, R, 0x77}}},
        {"abs,X across a page reads the uncarried address",
         0x8000,
         {0xBD, 0xFF, 0x12},
         0,
         1,
         0,
         0x1FD,
         1,
         {{0x200, 0x66}, {0x300, 0x55}},
         {{0x8000, R, 0xBD}, {0x8001, R, 0xFF}, {0x8002, R, 0x12}, {0x1200, R, 0x66}, {0x1300, R, 0x55}}},
        {"a store always reads before it writes",
         0x8000,
         {0x9D, 0x00, 0x02},
         0x99,
         1,
         0,
         0x1FD,
         1,
         {},
         {{0x8000, R, 0x9D}, {0x8001, R, 0x00}, {0x8002, R, 0x02}, {0x0201, R, ANY}, {0x0201, W, 0x99}}},
        {"read-modify-write writes the old value, then the new",
         0x8000,
         {0xE6, 0x10},
         0,
         0,
         0,
         0x1FD,
         1,
         {{0x10, 0x41}},
         {{0x8000, R, 0xE6}, {0x8001, R, 0x10}, {0x0010, R, 0x41}, {0x0010, W, 0x41}, {0x0010, W, 0x42}}},
        {"(zp),Y across a page",
         0x8000,
         {0xB1, 0x20},
         0,
         0,
         1,
         0x1FD,
         1,
         {{0x20, 0xFF}, {0x21, 0x03}, {0x400, 0x11}},
         {{0x8000, R, 0xB1},
          {0x8001, R, 0x20},
          {0x0020, R, 0xFF},
          {0x0021, R, 0x03},
          {0x0300, R, ANY},
          {0x0400, R, 0x11}}},
        {"(zp,X) reads the pointer before adding X",
         0x8000,
         {0xA1, 0x20},
         0,
         4,
         0,
         0x1FD,
         1,
         {{0x24, 0x00}, {0x25, 0x03}, {0x300, 0x5A}},
         {{0x8000, R, 0xA1},
          {0x8001, R, 0x20},
          {0x0020, R, ANY},
          {0x0024, R, 0x00},
          {0x0025, R, 0x03},
          {0x0300, R, 0x5A}}},
        {"JSR peeks at the stack and pushes between its operand bytes",
         0x8000,
         {0x20, 0x00, 0x90},
         0,
         0,
         0,
         0x1FD,
         1,
         {},
         {{0x8000, R, 0x20},
          {0x8001, R, 0x00},
          {0x01FD, R, ANY},
          {0x01FD, W, 0x80},
          {0x01FC, W, 0x02},
          {0x8002, R, 0x90}}},
        {"PHA",
         0x8000,
         {0x48},
         0x33,
         0,
         0,
         0x1FD,
         1,
         {},
         {{0x8000, R, 0x48}, {0x8001, R, ANY}, {0x01FD, W, 0x33}}},
        {"PLA reads the stack twice",
         0x8000,
         {0x68},
         0,
         0,
         0,
         0x1FC,
         1,
         {{0x1FD, 0x44}},
         {{0x8000, R, 0x68}, {0x8001, R, ANY}, {0x01FC, R, ANY}, {0x01FD, R, 0x44}}},
        {"RTS reads past the return address",
         0x8000,
         {0x60},
         0,
         0,
         0,
         0x1FB,
         1,
         {{0x1FC, 0x02}, {0x1FD, 0x90}},
         {{0x8000, R, 0x60},
          {0x8001, R, ANY},
          {0x01FB, R, ANY},
          {0x01FC, R, 0x02},
          {0x01FD, R, 0x90},
          {0x9002, R, ANY}}},
        {"a taken branch across a page",
         0x80F0,
         {0xF0, 0x20},
         0,
         0,
         0,
         0x1FD,
         0,
         {},
         {{0x80F0, R, 0xF0}, {0x80F1, R, 0x20}, {0x80F2, R, ANY}, {0x8012, R, ANY}}},
        {"SLO abs,Y: the unofficial read-modify-write",
         0x8000,
         {0x1B, 0x00, 0x02},
         0x01,
         0,
         1,
         0x1FD,
         1,
         {{0x201, 0x81}},
         {{0x8000, R, 0x1B},
          {0x8001, R, 0x00},
          {0x8002, R, 0x02},
          {0x0201, R, 0x81},
          {0x0201, R, 0x81},
          {0x0201, W, 0x81},
          {0x0201, W, 0x02}}},
        {"JMP ($02FF) takes its high byte from $0200",
         0x8000,
         {0x6C, 0xFF, 0x02},
         0,
         0,
         0,
         0x1FD,
         1,
         {{0x2FF, 0x00}, {0x200, 0x90}},
         {{0x8000, R, 0x6C}, {0x8001, R, 0xFF}, {0x8002, R, 0x02}, {0x02FF, R, 0x00}, {0x0200, R, 0x90}}},
        {"BRK",
         0x8000,
         {0x00, 0xEA},
         0,
         0,
         0,
         0x1FD,
         1,
         {},
         {{0x8000, R, 0x00},
          {0x8001, R, 0xEA},
          {0x01FD, W, 0x80},
          {0x01FC, W, 0x02},
          {0x01FB, W, ANY},
          {0xFFFE, R, ANY},
          {0xFFFF, R, ANY}}},
    };
    for (const BusCase& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        m.loadSimple();
        Cpu& cpu = m.cpu();
        std::vector<int> bytes = c.code;
        m.program(c.at, {});
        for (size_t i = 0; i < bytes.size(); ++i)
            cpu.mem[c.at + i] = static_cast<uint8_t>(bytes[i]);
        for (auto [addr, v] : c.poke)
            cpu.mem[addr] = static_cast<uint8_t>(v);
        cpu.REG_ACC = c.a;
        cpu.REG_X = c.x;
        cpu.REG_Y = c.y;
        cpu.REG_SP = c.sp;
        cpu.F_ZERO = c.zero;
        std::vector<Cpu::BusAccess> log;
        // Attached only after the setup, so the log starts with the opcode fetch.
        cpu.busLog = &log;
        const int32_t cycles = cpu.emulate();
        // The vector is destroyed before the machine that points to it, so the pointer must not
        // outlive this one call.
        cpu.busLog = nullptr;
        // The loop below indexes both lists by the log's length, so it may run only when the
        // lengths agree.
        ASSERT_EQ(log.size(), c.bus.size());
        EXPECT_EQ(cycles, static_cast<int32_t>(c.bus.size())) << "one access per cycle";
        for (size_t i = 0; i < log.size(); ++i) {
            const auto [addr, write, value] = c.bus[i];
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(log[i].address, addr);
            EXPECT_EQ(log[i].write, write);
            // For an unfixed value the address and the direction are still checked.
            if (value != ANY) {
                EXPECT_EQ(log[i].value, value);
            }
        }
    }
}

// An IRQ raised on each cycle of a short run of instructions: it is taken after the instruction
// whose poll (before its last cycle) sees it; a taken branch without a page crossing polls only
// before its second cycle.
TEST(CpuTest, AnIrqOnEachCycleIsTakenAfterTheInstructionThatPolledIt) {
    struct Case {
        const char* name;
        std::vector<int> code;
        // In the first row LDA fills cycles 0 to 3 and polls before cycle 3, so a line rising on
        // 0, 1 or 2 returns to $8003; on 3 it waits for the NOP and returns to $8004. In the
        // second row the branch fills cycles 2 to 4 and polls only before cycle 3, so a rise on 3
        // or 4 is missed and the NOP behind it runs first.
        std::vector<int32_t> returnTo; // by the cycle the line rises on, from the first opcode
    } cases[] = {
        {"LDA abs (4 cycles), NOP, NOP",
         {0xAD, 0x00, 0x90, 0xEA, 0xEA, 0xEA},
         {0x8003, 0x8003, 0x8003, 0x8004, 0x8004, 0x8005}},
        {"CLC, BCC taken without crossing, NOP, NOP",
         {0x18, 0x90, 0x00, 0xEA, 0xEA, 0xEA},
         {0x8001, 0x8003, 0x8003, 0x8004, 0x8004, 0x8004, 0x8005}},
    };
    for (const Case& c : cases) {
        for (size_t k = 0; k < c.returnTo.size(); ++k) {
            SCOPED_TRACE(std::string(c.name) + ", line rises on cycle " + std::to_string(k));
            Machine m;
            m.loadSimple();
            auto board = std::make_unique<IrqAtCycle>(*m.nes);
            // Taken before the board is moved into the machine, which then owns it; the reference
            // stays valid because the object itself does not move.
            IrqAtCycle& irq = *board;
            m.nes->mapper = std::move(board);
            Cpu& cpu = m.cpu();
            cpu.directLoadFrom = 0x10000; // every read through the board
            m.program(0x8000, {});
            for (size_t i = 0; i < c.code.size(); ++i)
                cpu.mem[0x8000 + i] = static_cast<uint8_t>(c.code[i]);
            // A NOP at the handler lets the call that takes the interrupt finish at $A001, which
            // is the sign the loop looks for.
            cpu.mem[0xA000] = 0xEA;
            cpu.REG_SP = 0x1FD;
            cpu.F_INTERRUPT = 0;
            // Counted from the present clock, so cycle 0 is the fetch of the first opcode.
            irq.at = cpu.clock + static_cast<int64_t>(k);
            int32_t returned = -1;
            // Six calls are enough for both programs. If the interrupt is never taken the result
            // stays -1 and matches no row.
            for (int step = 0; step < 6 && returned < 0; ++step) {
                cpu.emulate();
                // The stack started at $1FD, so the pushed return address lies there and at $1FC,
                // high byte on top.
                if (cpu.REG_PC + 1 == 0xA001) returned = cpu.mem[0x1FC] | (cpu.mem[0x1FD] << 8);
            }
            EXPECT_EQ(returned, c.returnTo[k]);
        }
    }
}

// The idle-wait fast path: each kind of wait is skipped (whole iterations) and leaves the machine
// exactly as running it does; a loop that reads a register the skip cannot see through is not.
TEST(CpuTest, IdleWaitsAreSkippedAndLeaveTheSameMachine) {
    struct Case {
        const char* name;
        std::vector<int> code; // at $8000; each ends in JMP * at $8010
        // Whether any iteration may be skipped in the run with the fast path on; with it off the
        // count must be 0 in each row.
        bool skipped;
    } cases[] = {
        {"JMP *", {0x4C, 0x00, 0x80}, true},
        {"LDA zp / BNE", {0xA9, 0x01, 0x85, 0x10, 0xA5, 0x10, 0xD0, 0xFC}, true},
        {"CMP zp / BEQ", {0xA9, 0x00, 0x85, 0x10, 0xC5, 0x10, 0xF0, 0xFC}, true},
        {"BIT $2002 / BPL: the vertical blank", {0x2C, 0x02, 0x20, 0x10, 0xFB, 0x4C, 0x10, 0x80}, true},
        {"DEX / BNE", {0xA2, 0x00, 0xCA, 0xD0, 0xFD, 0x4C, 0x10, 0x80}, true},
        // Each read of the joypad moves its serial read on: that loop must run read by read.
        {"BIT $4016 / BPL: the joypad", {0x2C, 0x16, 0x40, 0x10, 0xFB}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::vector<uint8_t>> states[2];
        uint64_t skipped[2] = {0, 0};
        // Both runs start from a new machine and differ only in the option, so any difference in
        // the final state comes from the skip.
        for (int on = 0; on < 2; ++on) {
            Machine m;
            m.loadSimple();
            m.opts->skipIdleWaits = on == 1;
            Cpu& cpu = m.cpu();
            m.program(0x8000, {});
            for (size_t i = 0; i < c.code.size(); ++i)
                cpu.mem[0x8000 + i] = static_cast<uint8_t>(c.code[i]);
            // Loops that end, such as DEX / BNE after 256 rounds, jump here and spend the
            // remaining frames in a known place.
            cpu.mem[0x8010] = 0x4C; // JMP $8010
            cpu.mem[0x8011] = 0x10;
            cpu.mem[0x8012] = 0x80;
            for (int f = 0; f < 3; ++f)
                m.nes->frame(false);
            // The count and the state are copied out because the machine is gone when this round
            // ends.
            skipped[on] = cpu.idleIterationsSkipped;
            states[on] = m.nes->ToBytes();
        }
        EXPECT_EQ(skipped[0], 0u);
        EXPECT_EQ(skipped[1] > 0, c.skipped);
        // ToBytes() may return nothing, and the comparison below dereferences both results.
        ASSERT_TRUE(states[0] && states[1]);
        EXPECT_TRUE(*states[0] == *states[1]) << "the machine differs with the fast path";
    }
}
