// The game toolkit (games/common) as the games use it, watched through Rally's copy of its
// variables: both joypads read as held / pressed / released, and the sound engine's effect
// priorities, the channel going back to the music when an effect ends, and DMC samples; and
// the VRAM queue's guard, with a fixture that overfills it.
#include "GameMachine.h"

#include "emulator/Joypad.h"

#include <gtest/gtest.h>

namespace {

using octopad::Joypad;
using octopad::test::GameMachine;

// read_pads' bits (the first bit read lands in bit 7).
constexpr int BTN_B = 0x40, BTN_LEFT = 0x02, BTN_RIGHT = 0x01;

TEST(GameToolkitTest, BothJoypadsReadAsHeldPressedAndReleased) {
    GameMachine m("rally");
    m.run(130); // the title reads the joypads every frame
    struct Frame {
        int held0, pressed0, released0, held1, pressed1, released1;
    };
    auto frame = [&] {
        m.run(1);
        return Frame{m.var("pad_held", 0), m.var("pad_pressed", 0), m.var("pad_released", 0),
                     m.var("pad_held", 1), m.var("pad_pressed", 1), m.var("pad_released", 1)};
    };
    m.nes->buttonDown(0, Joypad::BUTTON_B);
    m.nes->buttonDown(1, Joypad::BUTTON_RIGHT);
    Frame f = frame();
    EXPECT_EQ(f.held0, BTN_B);
    EXPECT_EQ(f.pressed0, BTN_B) << "new this frame";
    EXPECT_EQ(f.held1, BTN_RIGHT);
    EXPECT_EQ(f.pressed1, BTN_RIGHT);
    EXPECT_EQ(f.released0 | f.released1, 0);

    m.nes->buttonDown(1, Joypad::BUTTON_LEFT);
    f = frame();
    EXPECT_EQ(f.held0, BTN_B);
    EXPECT_EQ(f.pressed0, 0) << "held, not pressed again";
    EXPECT_EQ(f.held1, BTN_RIGHT | BTN_LEFT);
    EXPECT_EQ(f.pressed1, BTN_LEFT) << "only the new button";

    m.nes->buttonUp(0, Joypad::BUTTON_B);
    m.nes->buttonUp(1, Joypad::BUTTON_RIGHT);
    f = frame();
    EXPECT_EQ(f.held0, 0);
    EXPECT_EQ(f.released0, BTN_B);
    EXPECT_EQ(f.held1, BTN_LEFT);
    EXPECT_EQ(f.released1, BTN_RIGHT);
    EXPECT_EQ(f.pressed0 | f.pressed1, 0);

    f = frame();
    EXPECT_EQ(f.released0 | f.released1, 0) << "a release counts for one frame";
}

// Rally's effects on square 2 (channel 1): 0 hit (priority 2), 1 wall (1), 3 move (1),
// 4 start (3). Streams 0-3 are the music, 4-7 the effects of channels 0-3.
TEST(GameToolkitTest, AnEffectReplacesOnlyOneOfNoHigherPriorityAndGivesTheChannelBack) {
    GameMachine m("rally");
    m.run(130); // title music on all four channels
    const int EFFECT = 4 + 1;
    auto request = [&](int effect) {
        m.setVar("sfx_req", 1, effect + 1);
        m.run(1);
    };
    request(1); // wall
    EXPECT_EQ(m.var("s_active", EFFECT), 1);
    EXPECT_EQ(m.var("s_prio", EFFECT), 1);
    EXPECT_EQ(m.var("ch_owner", 1), EFFECT) << "the effect plays on square 2";
    request(0); // hit: higher
    EXPECT_EQ(m.var("s_prio", EFFECT), 2);
    const int hitPtr = m.var("s_ptr_lo", EFFECT) | m.var("s_ptr_hi", EFFECT) << 8;
    request(3); // move: lower, refused
    EXPECT_EQ(m.var("s_prio", EFFECT), 2);
    EXPECT_EQ(m.var("s_ptr_lo", EFFECT) | m.var("s_ptr_hi", EFFECT) << 8, hitPtr) << "the hit goes on";
    EXPECT_EQ(m.var("sfx_req", 1), 0) << "a refused request is dropped";
    request(0); // hit again: equal, restarts
    EXPECT_EQ(m.var("s_prio", EFFECT), 2);
    request(4); // start: higher
    EXPECT_EQ(m.var("s_prio", EFFECT), 3);
    EXPECT_EQ(m.var("ch_owner", 1), EFFECT);
    m.run(40); // the start jingle ends
    EXPECT_EQ(m.var("s_active", EFFECT), 0);
    EXPECT_EQ(m.var("ch_owner", 1), 1) << "square 2 is the music's again";
    EXPECT_EQ(m.var("s_active", 1), 1);
    EXPECT_EQ(m.var("ch_owner", 0), 0) << "the other channels kept their music";
}

TEST(GameToolkitTest, DmcSamplePlaysOnRequest) {
    GameMachine m("rally");
    m.run(4); // before the title music
    EXPECT_EQ(m.channelFrames[GameMachine::DMC], 0);
    m.setVar("dmc_req", 0, 2); // sample 1, the snare
    m.run(2);
    EXPECT_GT(m.channelFrames[GameMachine::DMC], 0);
    EXPECT_EQ(m.var("dmc_req"), 0);
}

// tests/fixtures/vram_overfill.s queues seven entries in one frame: the sixth does not fit
// into the 192-byte queue and is refused whole; the queue neither runs over nor loses the
// entries before it, and the smaller seventh still fits.
TEST(GameToolkitTest, TheVramQueueRefusesAnUpdateThatDoesNotFitWhole) {
    const std::string dir = std::string(OCTOPAD_BINARY_DIR) + "/tests/fixtures/";
    GameMachine m("vram_overfill", dir + "vram_overfill.nes", dir + "vram_overfill.labels");
    ASSERT_TRUE(m.loaded()) << "the fixture builds with the games";
    for (int f = 0; f < 10 && m.var("fx_done") != 1; ++f)
        m.run(1);
    ASSERT_EQ(m.var("fx_done"), 1);
    std::vector<int32_t> refused;
    for (int i = 0; i < 7; ++i)
        refused.push_back(m.var("fx_results", i));
    EXPECT_EQ(refused, (std::vector<int32_t>{0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(m.var("fx_queued"), 5 * 33 + 23) << "the accepted entries, nothing of the refused one";
    const int lengths[7] = {30, 30, 30, 30, 30, 0, 20};
    for (int row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        std::string expected = std::string(lengths[row], static_cast<char>(row + 1));
        expected.resize(32, '\0');
        std::string shown;
        for (int c = 0; c < 32; ++c)
            shown += static_cast<char>(m.nes->ppu->mirroredLoad(0x2000 + row * 32 + c));
        EXPECT_EQ(shown, expected);
    }
    EXPECT_EQ(m.var("vram_idx"), 0) << "emptied by the NMI";
    EXPECT_EQ(m.var("vram_buf"), 0xFF) << "and terminated";
    EXPECT_FALSE(m.nes->cpu->crash);
}

} // namespace
