// libFuzzer entry point: the game library's add path (image and zip bytes in, its decision out).
#include "fuzz/LibraryAddHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    octopad::fuzz::libraryAdd(data, size);
    return 0;
}
