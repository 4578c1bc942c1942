// Run-ahead: the real frame, then quiet frames ahead from its state, then the state back.
#include "emulator/RunAhead.h"

#include "emulator/NES.h"

#include <algorithm>

namespace octopad {

namespace {
// The machine's quiet replay of the buttons held now, for the frames of one scope; cleared on the
// way out, also when a frame throws.
struct QuietFrames {
    NES& nes;
    explicit QuietFrames(NES& aNes) : nes(aNes) {
        nes.replayButtons = nes.heldButtons();
        nes.quiet = true;
    }
    ~QuietFrames() {
        nes.quiet = false;
        nes.replayButtons.reset();
    }
    QuietFrames(const QuietFrames&) = delete;
    QuietFrames& operator=(const QuietFrames&) = delete;
};
} // namespace

void RunAhead::frame(NES& aNes, int32_t aFrames, bool aIsSkip) {
    const int32_t ahead = std::clamp(aFrames, 0, MAX_FRAMES);
    aNes.frame(aIsSkip || ahead > 0);
    if (ahead == 0 || aNes.cpu->crash || !_state.save(aNes)) return;
    {
        QuietFrames quiet(aNes);
        for (int32_t k = 1; k <= ahead; ++k)
            aNes.frame(aIsSkip || k < ahead); // only the last one's picture is made
    }
    _state.restore(aNes);
}

} // namespace octopad
