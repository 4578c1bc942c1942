// The test images assembled from tests/fixtures (ca65/ld65) into <build>/tests/fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace octopad::test {

inline std::optional<std::vector<uint8_t>> readImage(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::optional<std::vector<uint8_t>> fixtureImage(const std::string& file) {
    return readImage(std::filesystem::path(OCTOPAD_BINARY_DIR) / "tests" / "fixtures" / file);
}

} // namespace octopad::test

// Declares `var` as the bytes of the fixture image `file`. Without ca65/ld65 (cc65 package) the
// build makes no fixtures and the test skips; with them a missing image is a fault of the build.
#define OCTOPAD_FIXTURE_IMAGE(var, file)                                                                     \
    const auto var = ::octopad::test::fixtureImage(file);                                                    \
    if (!var) {                                                                                              \
        if (OCTOPAD_FIXTURE_ROMS_BUILT)                                                                      \
            FAIL() << "tests/fixtures/" << (file) << " missing from the build tree";                         \
        GTEST_SKIP() << "fixture ROM not built (ca65/ld65 from the cc65 package missing)";                   \
    }
