// The picture and status callbacks of a machine.
#include "emulator/MachineCallbacks.h"

namespace octopad {

MachineCallbacks::MachineCallbacks(const Options& aOpts)
    : writeFrame(aOpts.onFrame), updateStatus(aOpts.onStatusUpdate) {}

} // namespace octopad
