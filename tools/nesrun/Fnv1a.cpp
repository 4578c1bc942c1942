// 64-bit FNV-1a: its printed form.
#include "tools/nesrun/Fnv1a.h"

#include <cstdio>

namespace octopad {

std::string Fnv1a::text(uint64_t aHash) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "fnv1a64:%016llx", static_cast<unsigned long long>(aHash));
    return buf;
}

} // namespace octopad
