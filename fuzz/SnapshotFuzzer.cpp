// libFuzzer entry point: the machine snapshot restore.
#include "fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    octopad::fuzz::snapshot(data, size);
    return 0;
}
