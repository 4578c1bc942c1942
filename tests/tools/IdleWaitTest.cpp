// The idle-wait fast path seen from nesrun: the picture and sound of every benchmark ROM and
// built-in game are the same with it and without (--no-idle-skip), and a trace with it still has
// the line of every iteration it skipped.
#include "tools/nesrun/Nesrun.h"
#include "tools/nesrun/NesrunOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the tool in this process and returns its stdout. A non-zero status is recorded as a
// non-fatal failure with the stderr text, so the caller still goes on with whatever output there
// was.
std::string runNesrun(const std::vector<std::string>& args, int* status = nullptr) {
    std::ostringstream out, err;
    const int s = octopad::Nesrun(octopad::NesrunOptions::parse(args), out, err).run();
    if (status) *status = s;
    EXPECT_EQ(s, 0) << err.str();
    return out.str();
}

struct Rom {
    // Label in failure messages, and the key by which the trace test picks its ROMs, so it must
    // stay equal to the strings in benchmarkSet().
    std::string name;
    fs::path image;
    std::string script; // joypad script ("" for none)
};

// ROMs that are not on disk are left out, so the set may be short or empty; callers have to check
// for that and skip.
std::vector<Rom> benchmarkSet() {
    std::vector<Rom> roms;
    const fs::path shared(OCTOPAD_SHARED_ROMS);
    for (const char* p : {"nestest/nestest.nes", "nes15-1.0.0/nes15-NTSC.nes", "ny2011/ny2011.nes",
                          "spritecans-2011/spritecans.nes", "240pee/240pee.nes", "stomper/smwstomp.nes"})
        if (fs::exists(shared / p)) roms.push_back({p, shared / p, ""});
    for (const char* g : {"rally", "stacker", "caverun", "roadrush", "skyfire", "hiss", "brickflip",
                          "picslide", "echoes", "pairup"}) {
        const fs::path image = fs::path(OCTOPAD_BINARY_DIR) / "resources" / (std::string(g) + ".nes");
        // The image comes from the build tree but its script from the source tree, and only the
        // image is checked for existence.
        if (fs::exists(image))
            roms.push_back({g, image, std::string(OCTOPAD_SOURCE_DIR) + "/games/" + g + "/thumb.txt"});
    }
    return roms;
}

} // namespace

TEST(IdleWaitTest, PictureAndSoundAreTheSameWithAndWithoutTheFastPath) {
    const std::vector<Rom> roms = benchmarkSet();
    if (roms.empty()) GTEST_SKIP() << "neither the public ROMs nor the built games were found";
    for (const Rom& r : roms) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> args = {"--frames", "300", "--hash"};
        if (!r.script.empty()) args.insert(args.end(), {"--input", r.script});
        args.push_back(r.image.string());
        const std::string with = runNesrun(args);
        // Goes in front because the ROM path is the last argument; everything else stays identical
        // between the two runs.
        args.insert(args.begin(), "--no-idle-skip");
        const std::string without = runNesrun(args);
        // Without this, two outputs that both lacked the audio hash would still compare equal and
        // the sound would go unchecked.
        EXPECT_NE(with.find("audio fnv1a64:"), std::string::npos) << with;
        EXPECT_EQ(with, without);
    }
}

TEST(IdleWaitTest, ATraceStillWritesEverySkippedIteration) {
    std::vector<Rom> roms;
    for (const Rom& r : benchmarkSet())
        if (r.name == "rally" || r.name == "ny2011/ny2011.nes") roms.push_back(r);
    if (roms.empty()) GTEST_SKIP() << "rally not built and ny2011 not found";
    // The process id keeps test runs going on at the same time out of each other's logs.
    const fs::path tmp = fs::temp_directory_path() / ("idle_wait_test_" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    for (const Rom& r : roms) {
        SCOPED_TRACE(r.name);
        const std::string on = (tmp / "on.log").string(), off = (tmp / "off.log").string();
        std::vector<std::string> args = {"--frames", "20"};
        if (!r.script.empty()) args.insert(args.end(), {"--input", r.script});
        args.push_back(r.image.string());
        std::vector<std::string> withArgs = args, withoutArgs = args;
        withArgs.insert(withArgs.begin(), {"--trace", on});
        withoutArgs.insert(withoutArgs.begin(), {"--no-idle-skip", "--trace", off});
        runNesrun(withArgs);
        runNesrun(withoutArgs);
        std::ifstream a(on, std::ios::binary), b(off, std::ios::binary);
        const std::string textA((std::istreambuf_iterator<char>(a)), {});
        const std::string textB((std::istreambuf_iterator<char>(b)), {});
        // A floor of 20 frames * 1000 = 20000 lines: two empty or unopened logs would otherwise
        // match below.
        EXPECT_GT(std::count(textA.begin(), textA.end(), '\n'), 20 * 1000) << "a line per instruction";
        // Compared inside EXPECT_TRUE so that a mismatch prints only the two sizes; EXPECT_EQ
        // would dump both traces into the report.
        EXPECT_TRUE(textA == textB) << "the traces differ (" << textA.size() << " and " << textB.size()
                                    << " bytes)";
    }
    fs::remove_all(tmp);
}
