// The picture and status callbacks of a machine, copied from its options when it is built (later
// changes to the options do not reach them). Unset callbacks do nothing.
#pragma once

#include "emulator/Options.h"

namespace octopad {

class MachineCallbacks {
  public:
    explicit MachineCallbacks(const Options& aOpts);

    std::function<void(const std::vector<uint32_t>&)> writeFrame;
    std::function<void(const std::string&)> updateStatus;

    void frame(const std::vector<uint32_t>& aBuffer) const {
        if (writeFrame) writeFrame(aBuffer);
    }
    void status(const std::string& aText) const {
        if (updateStatus) updateStatus(aText);
    }
};

} // namespace octopad
