// The picture unit's register writes in the middle of a line, on the fixture ROM
// tests/fixtures/grey_split.s: $2001 turns greyscale on in line 40 and off in line 50.
#include "emulator/NES.h"
#include "emulator/ppu/Ppu.h"

#include "FixtureImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace octopad {
namespace {

// Where a CPU write landed: the picture line and the dot the write's cycle starts on.
struct LineDot {
    int line = -1;
    int dot = -1;
};

// Runs the fixture for some frames (on the fast line path, or stepping every rendering line dot by
// dot) and keeps the last picture and where its two $2001 writes landed in that frame. The
// addresses of the two STA $2001 are in the image at $FFF0/$FFF2.
struct GreySplitRun {
    std::vector<uint32_t> picture;
    LineDot on, off;
    uint32_t colour = 0, grey = 0;

    GreySplitRun(const std::vector<uint8_t>& image, int frames, bool dotPath) {
        auto opts = std::make_shared<Options>();
        opts->onFrame = [this](const std::vector<uint32_t>& p) { picture = p; };
        opts->loadRom = [image](const std::string&) { return std::optional<std::vector<uint8_t>>(image); };
        NES nes(opts);
        nes.loadROM("grey_split");
        nes.ppu->forceDotPath = dotPath;
        const Cpu& cpu = *nes.cpu;
        const Ppu& ppu = *nes.ppu;
        const int onAt = cpu.mem[0xFFF0] | cpu.mem[0xFFF1] << 8;
        const int offAt = cpu.mem[0xFFF2] | cpu.mem[0xFFF3] << 8;
        LineDot* pending = nullptr; // the STA $2001 just started: where its write landed
        int64_t writeCycle = 0;
        nes.cpu->onInstruction = [&](const Cpu& c, int64_t clock) {
            if (pending != nullptr) {
                // The picture unit was caught up for the write; it may have run on since (an
                // event on the way): step back to the dot the write's cycle starts on.
                const int64_t past = ppu.dotCount - 3 * writeCycle;
                *pending = LineDot{ppu.scanline - 21, ppu.curX - static_cast<int>(past)};
                pending = nullptr;
            }
            const int pc = (c.REG_PC + 1) & 0xFFFF;
            if (pc == onAt || pc == offAt) {
                pending = pc == onAt ? &on : &off;
                writeCycle = clock + 3; // STA absolute writes on its fourth cycle
            }
        };
        for (int f = 0; f < frames; ++f) {
            on = off = LineDot{};
            nes.frame(false);
        }
        colour = (static_cast<uint32_t>(ppu.palTable.getEntry(0x16)) << 8) | 0xFF;
        grey = (static_cast<uint32_t>(ppu.palTable.getEntry(0x10)) << 8) | 0xFF;
    }

    // The column in [first, end) at which a line changes from `before` to `after`: first when
    // it is all `after`, end when all `before`; -1 when it is not one run then the other.
    int changeColumn(int line, uint32_t before, uint32_t after, int first = 8, int end = 248) const {
        const uint32_t* row = picture.data() + line * Ppu::SCREEN_W;
        int x = first;
        while (x < end && row[x] == before)
            ++x;
        const int change = x;
        while (x < end && row[x] == after)
            ++x;
        return x == end ? change : -1;
    }
};

// Columns inside the TV border (8-247) are checked; the fixture's opaque background covers
// 0-191, the backdrop 192-255: greyscale acts on both.
TEST(PpuMidLineTest, GreyscaleWrittenMidLineTurnsTheFollowingLinesGrey) {
    OCTOPAD_FIXTURE_IMAGE(image, "grey_split.nes");
    for (const bool dotPath : {false, true}) {
        SCOPED_TRACE(dotPath ? "dot path" : "fast path");
        const GreySplitRun run(*image, 8, dotPath);
        ASSERT_EQ(run.picture.size(), static_cast<size_t>(Ppu::SCAN_LENGTH));
        ASSERT_NE(run.colour, run.grey);
        // The fixture's timing: the writes land in lines 40 and 50, over the opaque background
        // and well inside the line.
        ASSERT_EQ(run.on.line, 40);
        ASSERT_EQ(run.off.line, 50);
        for (const LineDot& w : {run.on, run.off}) {
            EXPECT_GT(w.dot, 40);
            EXPECT_LT(w.dot, 180);
        }
        for (int line = 8; line < 40; ++line)
            EXPECT_EQ(run.changeColumn(line, run.colour, run.grey), 248)
                << "line " << line << " is in colour";
        for (int line = 41; line < 50; ++line)
            EXPECT_EQ(run.changeColumn(line, run.colour, run.grey), 8) << "line " << line << " is grey";
        for (int line = 51; line < 232; ++line)
            EXPECT_EQ(run.changeColumn(line, run.grey, run.colour), 8) << "line " << line << " is in colour";
    }
}

// A write lands on dot d, the first dot of its CPU cycle, and pixel x is made at dot x + 1: a
// write cannot change the pixels before column d - 1. A $2001 write acts 2 to 5 dots after the
// write (how many is not pinned down: it depends on the console's revision and the CPU/PPU
// alignment), which puts the first pixel in the new mode at column d + 1 to d + 4; the unit
// applies it at once (column d - 1), so the check here allows d - 1 to d + 4. Both writes of the
// fixture meet the picture unit at the same alignment: the delay must be the same for both.
constexpr int MASK_DELAY_MIN = 0, MASK_DELAY_MAX = 5;

TEST(PpuMidLineTest, GreyscaleActsFromTheDotOfTheWrite) {
    OCTOPAD_FIXTURE_IMAGE(image, "grey_split.nes");
    for (const bool dotPath : {false, true}) {
        SCOPED_TRACE(dotPath ? "dot path" : "fast path");
        const GreySplitRun run(*image, 8, dotPath);
        ASSERT_EQ(run.on.line, 40);
        ASSERT_EQ(run.off.line, 50);
        const int greyFrom = run.changeColumn(40, run.colour, run.grey);
        const int colourFrom = run.changeColumn(50, run.grey, run.colour);
        EXPECT_GE(greyFrom, run.on.dot - 1 + MASK_DELAY_MIN) << "write on dot " << run.on.dot;
        EXPECT_LE(greyFrom, run.on.dot - 1 + MASK_DELAY_MAX) << "write on dot " << run.on.dot;
        EXPECT_GE(colourFrom, run.off.dot - 1 + MASK_DELAY_MIN) << "write on dot " << run.off.dot;
        EXPECT_LE(colourFrom, run.off.dot - 1 + MASK_DELAY_MAX) << "write on dot " << run.off.dot;
        EXPECT_EQ(greyFrom - run.on.dot, colourFrom - run.off.dot) << "the same delay for both writes";
    }
}

} // namespace
} // namespace octopad
