// nesrun --save-state / --load-state: the round trip checked from outside with --hash, and a
// damaged snapshot file answered with one clear line and exit status 2.
#include "tools/nesrun/Nesrun.h"
#include "tools/nesrun/NesrunOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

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

// The sample bytes of a WAV that nesrun wrote (after its 44-byte header).
std::vector<char> pcmOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
    if (bytes.size() < 44) return {};
    return std::vector<char>(bytes.begin() + 44, bytes.end());
}

TEST(NesrunStateTest, SavedStateContinuesLikeTheUninterruptedRun) {
    const fs::path rom = fs::path(OCTOPAD_BINARY_DIR) / "tests" / "fixtures" / "mapper66.nes";
    if (!fs::exists(rom)) GTEST_SKIP() << "fixture images not built (ca65/ld65 missing)";
    // A folder of this process: suites of several checkouts may run at the same time.
    const fs::path tmp = fs::temp_directory_path() / ("nesrun_state_test_" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    const std::string state = (tmp / "nesrun_state_test.sav").string();
    const std::string wholeWav = (tmp / "nesrun_state_whole.wav").string();
    const std::string firstWav = (tmp / "nesrun_state_first.wav").string();
    const std::string restWav = (tmp / "nesrun_state_rest.wav").string();
    const RunResult whole = run({"--frames", "150", "--hash", "--wav", wholeWav, rom.string()});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const RunResult first =
        run({"--frames", "70", "--save-state", "70:" + state, "--wav", firstWav, rom.string()});
    ASSERT_EQ(first.status, 0) << first.err;
    const RunResult rest =
        run({"--load-state", state, "--frames", "80", "--hash", "--wav", restWav, rom.string()});
    ASSERT_EQ(rest.status, 0) << rest.err;
    // Frames count from the restore (70 + 80 = 150): the last picture is the same. The audio hash
    // covers only the frames a run executes, so the sound is compared sample for sample instead:
    // the first 70 frames' sound followed by the restored run's is the uninterrupted run's.
    const auto firstLine = [](const std::string& s) { return s.substr(0, s.find('\n')); };
    EXPECT_EQ(firstLine(rest.out), firstLine(whole.out));
    const std::vector<char> wholePcm = pcmOf(wholeWav), firstPcm = pcmOf(firstWav), restPcm = pcmOf(restWav);
    ASSERT_GT(restPcm.size(), 0u);
    std::vector<char> joined = firstPcm;
    joined.insert(joined.end(), restPcm.begin(), restPcm.end());
    EXPECT_TRUE(joined == wholePcm) << "sound after the restore differs (" << joined.size() << " vs "
                                    << wholePcm.size() << " bytes)";
    for (const std::string& f : {wholeWav, firstWav, restWav})
        fs::remove(f);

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
    fs::remove_all(tmp);

    EXPECT_EQ(run({"--save-state", "0:x.sav", rom.string()}).status, 2);
    EXPECT_EQ(run({"--load-state", "/nonexistent/x.sav", "--frames", "1", rom.string()}).status, 2);
}

// Snapshot files that nesrun --save-state wrote before the CPU worked cycle by cycle (-v1: the
// built-in games in play, with the images they were taken of, and two test boards) and before the
// sound unit's exact timing and the record's checksum (-v2: two games of today and two boards;
// their bus state has no DMA, the sequencer's cycle comes from the old step): each still loads,
// the restored game goes on from where it was saved (not from power-on), and a state saved from
// the restored machine comes back exactly.
TEST(NesrunStateTest, SnapshotsOfTheEarlierFormatLoadAndRun) {
    const fs::path fixtures = fs::path(OCTOPAD_SOURCE_DIR) / "tests" / "fixtures" / "snapshots";
    const fs::path tmp = fs::temp_directory_path() / ("nesrun_old_state_test_" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    struct Case {
        const char* file;
        fs::path image;
        const char* version = "-v1";
    };
    const fs::path games = fixtures / "images"; // the games as they were when the files were written
    const fs::path boards = fs::path(OCTOPAD_BINARY_DIR) / "tests" / "fixtures";
    std::vector<Case> cases;
    for (const char* g : {"rally", "stacker", "caverun", "roadrush", "skyfire", "hiss", "brickflip",
                          "picslide", "echoes", "pairup"})
        cases.push_back({g, games / (std::string(g) + ".nes")});
    for (const char* b : {"mapper5", "mapper66", "apu_tones"})
        cases.push_back({b, boards / (std::string(b) + ".nes")});
    for (const char* g : {"rally", "skyfire"})
        cases.push_back({g, fs::path(OCTOPAD_BINARY_DIR) / "resources" / (std::string(g) + ".nes"), "-v2"});
    for (const char* b : {"mapper5", "apu_tones"})
        cases.push_back({b, boards / (std::string(b) + ".nes"), "-v2"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + c.version);
        if (!fs::exists(c.image)) GTEST_SKIP() << "image not built: " << c.image;
        const std::string old = (fixtures / (std::string(c.file) + c.version + ".sav")).string();
        const std::string image = c.image.string();
        const RunResult whole = run({"--load-state", old, "--frames", "120", "--hash", image});
        ASSERT_EQ(whole.status, 0) << whole.err;
        const RunResult fresh = run({"--frames", "120", "--hash", image});
        EXPECT_NE(whole.out, fresh.out) << "the restored game ran from power-on";
        const std::string again = (tmp / "again.sav").string();
        const RunResult first =
            run({"--load-state", old, "--frames", "50", "--save-state", "50:" + again, image});
        ASSERT_EQ(first.status, 0) << first.err;
        const RunResult rest = run({"--load-state", again, "--frames", "70", "--hash", image});
        ASSERT_EQ(rest.status, 0) << rest.err;
        const auto firstLine = [](const std::string& s) { return s.substr(0, s.find('\n')); };
        EXPECT_EQ(firstLine(rest.out), firstLine(whole.out));
    }
    fs::remove_all(tmp);
}

} // namespace
