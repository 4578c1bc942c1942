// The player's choices for the picture and for fast forward, kept in the preferences: desktop
// fullscreen, the picture's scaling mode, the full 256 x 240 picture (instead of blanking the
// 8-pixel border a television hid), and fast forward's way (held or toggled), speed (2x-8x) and
// sound (muted or pitched up). Read once where they are used; Store writes them all.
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

    static PlayOptions Load(const EngineStorage& aStorage);
    void Store(EngineStorage& aStorage) const;
};

} // namespace octopad::app
