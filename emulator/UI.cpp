// The picture and status callbacks of a machine.
#include "emulator/UI.h"

namespace octopad {

UI::UI(const OPTS& aOpts) : writeFrame(aOpts.onFrame), updateStatus(aOpts.onStatusUpdate) {}

} // namespace octopad
