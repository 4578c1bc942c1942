// libFuzzer entry point: the machine snapshot restore on the inflated record.
#include "fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    octopad::fuzz::snapshotRecord(data, size);
    return 0;
}
