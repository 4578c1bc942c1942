// A joypad button as the game sees it: no tap is lost. A press stays down until the end of the
// first frame in which the game read the button; a release that comes sooner waits for then.
#include "emulator/Joypad.h"

#include <gtest/gtest.h>

#include <string>

namespace octopad {
namespace {

// Steps: D press, U release, X let go of everything at once, R the game reads (the letter
// after it is what it must see: 1 pressed, 0 released), F the frame ends.
TEST(JoypadTest, NoTapIsLostAndHeldButtonsFollowThePlayer) {
    const struct {
        const char* what;
        const char* steps;
    } cases[] = {
        {"a tap between two frames is read in the next", "DU R1 F R0"},
        {"and through every read of that frame", "DU R1 R1 R1 F R0 F R0"},
        {"a tap while the game reads nothing waits for a read", "DU F F R1 F R0"},
        {"a tap after the frame's read waits for the next frame's", "R0 DU F R1 F R0"},
        {"a press read in a frame is released at once", "D R1 F U R0"},
        {"a held press stays down", "D R1 F R1 F R1 U R0"},
        {"a release before the frame ends waits for it", "D R1 U R1 F R0"},
        {"pressed again before it was let go: held", "DU D R1 F R1 U R0"},
        {"a second tap after the first was read", "DU R1 F R0 DU R1 F R0"},
        {"nothing pressed", "R0 F R0 U R0"},
        {"letting go of everything drops an unread tap", "DU X R0 F R0"},
        {"and a held press", "D R1 F X R0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Joypad pad;
        const std::string steps = c.steps;
        for (size_t i = 0; i < steps.size(); ++i) {
            switch (steps[i]) {
            case 'D': pad.buttonDown(Joypad::BUTTON_A); break;
            case 'U': pad.buttonUp(Joypad::BUTTON_A); break;
            case 'F': pad.endFrame(); break;
            case 'X': pad.releaseAll(); break;
            case 'R': {
                const int32_t want = steps[++i] == '1' ? Joypad::PRESSED : Joypad::RELEASED;
                EXPECT_EQ(pad.read(Joypad::BUTTON_A), want) << "at step " << i << " of " << steps;
                break;
            }
            default: break;
            }
        }
        EXPECT_EQ(pad.read(Joypad::BUTTON_B), Joypad::RELEASED) << "the other buttons stay as they were";
    }
}

} // namespace
} // namespace octopad
