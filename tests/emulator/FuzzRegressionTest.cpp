// Replays every input kept for the fuzz targets (seeds and the inputs that once failed) through
// the same harness, so a fixed fault stays fixed in the ordinary test run.
#include "fuzz/FuzzHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
std::vector<fs::path> inputs(const std::string& target) {
    std::vector<fs::path> files;
    for (const char* kind : {"regressions", "corpus-seeds"}) {
        fs::path dir = fs::path(OCTOPAD_SOURCE_DIR) / "fuzz" / kind / target;
        if (!fs::exists(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
    }
    return files;
}
std::vector<uint8_t> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(FuzzRegressionTest, RomLoaderInputs) {
    auto files = inputs("rom_loader");
    ASSERT_FALSE(files.empty());
    for (const auto& f : files) {
        SCOPED_TRACE(f.string());
        auto b = bytesOf(f);
        octopad::fuzz::romLoader(b.data(), b.size());
    }
}

TEST(FuzzRegressionTest, RecordReaderInputs) {
    auto files = inputs("stream_reader");
    ASSERT_FALSE(files.empty());
    for (const auto& f : files) {
        SCOPED_TRACE(f.string());
        auto b = bytesOf(f);
        octopad::fuzz::streamReader(b.data(), b.size());
    }
}

TEST(FuzzRegressionTest, SnapshotInputs) {
    auto files = inputs("snapshot");
    ASSERT_FALSE(files.empty());
    for (const auto& f : files) {
        SCOPED_TRACE(f.string());
        auto b = bytesOf(f);
        octopad::fuzz::snapshot(b.data(), b.size());
    }
}
