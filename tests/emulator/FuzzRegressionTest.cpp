// Replays every input kept for the fuzz targets (seeds and the inputs that once failed) through
// the same harness, so a fixed fault stays fixed in the ordinary test run. The snapshot targets
// also get the seeds that scripts/run-fuzzers makes: real snapshots of every board image.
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

TEST(FuzzRegressionTest, SnapshotRecordInputs) {
    // Every board's real record restores (the seeds are honest), then the kept inputs.
    for (const auto& record : octopad::fuzz::boardRecords()) {
        octopad::NES nes(octopad::fuzz::boardOptions());
        EXPECT_TRUE(nes.FromRecord(record));
        octopad::fuzz::snapshotRecord(record.data(), record.size());
        std::vector<uint8_t> file = {0};
        const auto packed = octopad::CompressUtils::Compress(record);
        file.insert(file.end(), packed.begin(), packed.end());
        octopad::fuzz::snapshot(file.data(), file.size());
    }
    for (const auto& f : inputs("snapshot_record")) {
        SCOPED_TRACE(f.string());
        auto b = bytesOf(f);
        octopad::fuzz::snapshotRecord(b.data(), b.size());
    }
}
