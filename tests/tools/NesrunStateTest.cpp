// nesrun --save-state / --load-state: the round trip checked from outside with --hash, and a
// damaged snapshot file answered with one clear line and exit status 2.
#include "tools/nesrun/Nesrun.h"
#include "tools/nesrun/NesrunOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status;
    std::string out, err;
};

RunResult run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int status;
    try {
        status = octopad::Nesrun(octopad::NesrunOptions::parse(args), out, err).run();
    } catch (const octopad::UsageError& e) {
        err << e.what();
        status = 2;
    }
    return {status, out.str(), err.str()};
}

TEST(NesrunStateTest, SavedStateContinuesLikeTheUninterruptedRun) {
    const fs::path rom = fs::path(OCTOPAD_BINARY_DIR) / "tests" / "fixtures" / "mapper66.nes";
    if (!fs::exists(rom)) GTEST_SKIP() << "fixture images not built (ca65/ld65 missing)";
    const std::string state = (fs::temp_directory_path() / "nesrun_state_test.sav").string();

    const RunResult whole = run({"--frames", "150", "--hash", rom.string()});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const RunResult first = run({"--frames", "70", "--save-state", "70:" + state, rom.string()});
    ASSERT_EQ(first.status, 0) << first.err;
    const RunResult rest = run({"--load-state", state, "--frames", "80", "--hash", rom.string()});
    ASSERT_EQ(rest.status, 0) << rest.err;
    EXPECT_EQ(rest.out, whole.out); // frames count from the restore: 70 + 80 = 150

    // A cut file: one line on stderr, exit status 2.
    {
        std::ifstream in(state, std::ios::binary);
        std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
        std::ofstream out(state, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    }
    const RunResult bad = run({"--load-state", state, "--frames", "5", rom.string()});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("not a snapshot this machine can restore"), std::string::npos) << bad.err;
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1);
    fs::remove(state);

    EXPECT_EQ(run({"--save-state", "0:x.sav", rom.string()}).status, 2);
    EXPECT_EQ(run({"--load-state", "/nonexistent/x.sav", "--frames", "1", rom.string()}).status, 2);
}

} // namespace
