// libFuzzer entry point: the iNES loader (and a short run of what it loads).
#include "fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    octopad::fuzz::romLoader(data, size);
    return 0;
}
