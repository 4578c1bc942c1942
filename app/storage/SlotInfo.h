// What a save slot file holds, for the slot screen's card: nothing (free), an empty file, a
// file that is not a snapshot (damaged: it does not inflate or names no plain game), or a
// snapshot of a named game, saved at the file's modification time.
#pragma once

#include <ctime>
#include <string>

namespace octopad::app {

class SlotInfo {
  public:
    enum class State { Free, Empty, Damaged, Used };

    static SlotInfo Read(const std::string& aPath);
    // "25 DEC 18:46" in the year of aNow, else "25 DEC 2025" (local time).
    static std::string DateText(std::time_t aTime, std::time_t aNow);
    // The card's caption: the slot's number (from 1) and what is in it, on two lines.
    std::string Caption(int32_t aNumber, std::time_t aNow) const;

    State state = State::Free;
    std::string game;        // the snapshot's game (Used)
    std::time_t savedAt = 0; // the file's modification time (Used)
};

} // namespace octopad::app
