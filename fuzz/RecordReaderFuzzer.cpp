// libFuzzer entry point: the snapshot stream reader.
#include "fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    octopad::fuzz::streamReader(data, size);
    return 0;
}
