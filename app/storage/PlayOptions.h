// The player's choices for the picture and for fast forward, kept in the preferences: desktop
// fullscreen, the picture's scaling mode, the full 256 x 240 picture (instead of blanking the
// 8-pixel border a television hid), and fast forward's way (held or toggled), speed (2x-8x) and
// sound (muted or pitched up), how many seconds rewind keeps (or off) and run-ahead's frames.
// Read once where they are used; Store writes them all.
#pragma once

#include "app/ui/PlayLayout.h"

namespace octopad::app {

class EngineStorage;

struct PlayOptions {
    static constexpr int MIN_SPEED = 2;
    static constexpr int MAX_SPEED = 8;
    static constexpr int DEFAULT_SPEED = 4;

    bool fullscreen = false;
    PlayLayout::Scaling scaling = PlayLayout::Scaling::Fit;
    bool fullPicture = false; // show the border lines and columns
    bool fastToggle = false;  // the fast forward key switches it on and off instead of holding
    int fastSpeed = DEFAULT_SPEED;
    bool fastPitched = false; // sound while fast: pitched up instead of muted
    // Rewind keeps this many seconds of play (0: off, no states are kept); one of REWIND_CHOICES.
    static constexpr int REWIND_CHOICES[] = {0, 30, 60, 120};
    static constexpr int DEFAULT_REWIND = 60;
    int rewindSeconds = DEFAULT_REWIND;
    // Frames each shown picture is run ahead of the machine (0 off, 1 or 2): a press shows that
    // many frames sooner.
    static constexpr int MAX_RUN_AHEAD = 2;
    int runAhead = 0;

    static PlayOptions Load(const EngineStorage& aStorage);
    void Store(EngineStorage& aStorage) const;
};

} // namespace octopad::app
