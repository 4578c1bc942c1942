/*
 * Converts between the options and named preferences, one name for each field. Numbers are brought
 * into range in both directions, so a bad value from either side does not reach the other. Store
 * corrects only what it writes and leaves the struct as it is.
 */
#include "app/storage/PlayOptions.h"

#include "app/storage/EngineStorage.h"

#include <algorithm>

namespace octopad::app {

namespace {

// These names are the link to what is already stored: after a rename, the value saved under the
// old name is no longer found and the option reads as its default.
constexpr const char* FULLSCREEN = "fullscreen";
constexpr const char* SCALING = "scaling";
constexpr const char* FULL_PICTURE = "fullPicture";
constexpr const char* FAST_TOGGLE = "fastForwardToggle";
constexpr const char* FAST_SPEED = "fastForwardSpeed";
constexpr const char* FAST_PITCHED = "fastForwardPitched";
constexpr const char* REWIND_SECONDS = "rewindSeconds";
constexpr const char* RUN_AHEAD = "runAhead";

// A stored length of rewind that is none of the choices counts as the default.
int rewindChoice(int aSeconds) {
    // Needs an exact match, not the nearest choice: 45 gives 60, while 0 is itself a choice and
    // keeps rewind off.
    for (int c : PlayOptions::REWIND_CHOICES)
        if (c == aSeconds) return c;
    return PlayOptions::DEFAULT_REWIND;
}

} // namespace

PlayOptions PlayOptions::Load(const EngineStorage& aStorage) {
    PlayOptions o;
    o.fullscreen = aStorage.LoadIntSetting(FULLSCREEN, 0) > 0;
    o.scaling = PlayLayout::ScalingOf(aStorage.LoadStringSetting(SCALING));
    o.fullPicture = aStorage.LoadIntSetting(FULL_PICTURE, 0) > 0;
    o.fastToggle = aStorage.LoadIntSetting(FAST_TOGGLE, 0) > 0;
    // A stored 12 becomes 8 and a stored 0 becomes 2; the default 4 is for a missing value.
    o.fastSpeed = std::clamp(aStorage.LoadIntSetting(FAST_SPEED, DEFAULT_SPEED), MIN_SPEED, MAX_SPEED);
    o.fastPitched = aStorage.LoadIntSetting(FAST_PITCHED, 0) > 0;
    o.rewindSeconds = rewindChoice(aStorage.LoadIntSetting(REWIND_SECONDS, DEFAULT_REWIND));
    o.runAhead = std::clamp(aStorage.LoadIntSetting(RUN_AHEAD, 0), 0, MAX_RUN_AHEAD);
    return o;
}

void PlayOptions::Store(EngineStorage& aStorage) const {
    aStorage.SaveIntSetting(FULLSCREEN, fullscreen ? 1 : 0);
    // Scaling is stored as text, so ScalingOf must recognise each name ScalingName gives, or the
    // choice is lost at the next Load.
    aStorage.SaveStringSetting(SCALING, PlayLayout::ScalingName(scaling));
    aStorage.SaveIntSetting(FULL_PICTURE, fullPicture ? 1 : 0);
    aStorage.SaveIntSetting(FAST_TOGGLE, fastToggle ? 1 : 0);
    aStorage.SaveIntSetting(FAST_SPEED, std::clamp(fastSpeed, MIN_SPEED, MAX_SPEED));
    aStorage.SaveIntSetting(FAST_PITCHED, fastPitched ? 1 : 0);
    aStorage.SaveIntSetting(REWIND_SECONDS, rewindChoice(rewindSeconds));
    aStorage.SaveIntSetting(RUN_AHEAD, std::clamp(runAhead, 0, MAX_RUN_AHEAD));
}

} // namespace octopad::app
