// Something that can be paused and resumed: the emulation loop, the play screen, the audio
// output. Standard library only.
#pragma once

namespace octopad {

class IResumable {
  public:
    virtual ~IResumable();

    virtual void Pause() = 0;  // stop doing work (the call may return before the work has stopped)
    virtual void Resume() = 0; // start again; calling it while running changes nothing
};

} // namespace octopad
