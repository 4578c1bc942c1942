// Replays the game library's kept fuzz inputs (seeds and the inputs that once failed) through
// the fuzz target's own harness, so a fixed fault stays fixed in the ordinary test run.
#include "fuzz/LibraryAddHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

TEST(LibraryFuzzRegressionTest, LibraryAddInputs) {
    std::vector<fs::path> files;
    for (const char* kind : {"regressions", "corpus-seeds"}) {
        const fs::path dir = fs::path(OCTOPAD_SOURCE_DIR) / "fuzz" / kind / "library_add";
        if (!fs::exists(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
    }
    ASSERT_FALSE(files.empty());
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.string());
        std::ifstream in(f, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        octopad::fuzz::libraryAdd(bytes.data(), bytes.size());
    }
}
