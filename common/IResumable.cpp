// Anchors IResumable's vtable in one object file.
#include "common/IResumable.h"

namespace octopad {

IResumable::~IResumable() = default;

} // namespace octopad
