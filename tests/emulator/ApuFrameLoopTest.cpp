// The sound unit as the frame loop drives it, on the tone fixture ROM assembled from
// tests/fixtures/apu_tones.s: a programmed square sounds at its frequency, $4015 silences it,
// and a note ends after its length count. Also: turning sound off leaves the picture alone.
#include "FixtureImage.h"
#include "SoundTestMachine.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace octopad {
namespace {

using test::readImage;

// Runs an image for a number of frames and records every pair and where each frame's pairs start.
struct FrameRun {
    std::vector<std::pair<double, double>> pairs;
    std::vector<size_t> frameStart; // index of the first pair of frame k (k from 1) at [k - 1]
    std::vector<uint32_t> lastPicture;
    double pairRate = 0;

    FrameRun(const std::vector<uint8_t>& image, int frames, bool sound) {
        auto opts = std::make_shared<Options>();
        opts->emulateSound = sound;
        opts->onAudioSample = [this](double l, double r) { pairs.emplace_back(l, r); };
        opts->onFrame = [this](const std::vector<uint32_t>& picture) { lastPicture = picture; };
        opts->loadRom = [image](const std::string&) { return std::optional<std::vector<uint8_t>>(image); };
        NES nes(opts);
        nes.loadROM("fixture");
        pairRate = 1789772.5 * 1024.0 / nes.apu->sampleTimerMax;
        for (int k = 1; k <= frames; ++k) {
            frameStart.push_back(pairs.size());
            nes.frame(false);
        }
        frameStart.push_back(pairs.size());
    }
    size_t at(int frame) const { return frameStart[frame - 1]; }
};

TEST(ApuFrameLoopTest, ToneRomSoundsStopsAndEndsItsNote) {
    OCTOPAD_FIXTURE_IMAGE(image, "apu_tones.nes");
    const FrameRun run(*image, 130, true);

    // About 735 pairs per frame, 44100 per emulated second.
    EXPECT_NEAR(static_cast<double>(run.at(121) - run.at(61)) / 60, 44100.46 / 60.0988, 2.0);

    // Frames 1-60: square 1 at period 253.
    const double hz = 1789772.5 / (16 * 254);
    EXPECT_NEAR(soundtest::measureFrequency(run.pairs, run.at(10), run.at(58), run.pairRate), hz, hz * 0.01);
    EXPECT_GT(soundtest::peak(run.pairs, run.at(10), run.at(58)), 0.03);

    // Frames 61-90: disabled through $4015; once the filter has settled the output is exactly 0.
    EXPECT_EQ(soundtest::peak(run.pairs, run.at(84), run.at(90)), 0.0);

    // From frame 91: the same tone until its length counter (10 clocks at 120 Hz) runs out.
    size_t first = 0, last = 0;
    for (size_t i = run.at(90); i < run.at(120); ++i) {
        if (std::abs(run.pairs[i].first - run.pairs[i - 1].first) > 0.01) {
            if (first == 0) first = i;
            last = i;
        }
    }
    ASSERT_GT(first, 0u) << "the note never started";
    const double seconds = static_cast<double>(last - first) / run.pairRate;
    EXPECT_NEAR(seconds, 10.0 / 120.0, 1.5 / 120.0) << "note length";
    EXPECT_EQ(soundtest::peak(run.pairs, run.at(125), run.at(130)), 0.0);
}

TEST(ApuFrameLoopTest, SoundOffLeavesThePictureAndMakesNoPairs) {
    const std::filesystem::path rom =
        std::filesystem::path(OCTOPAD_SHARED_ROMS) / "nes15-1.0.0/nes15-NTSC.nes";
    const auto image = readImage(rom);
    if (!image) GTEST_SKIP() << "public test ROM not found: " << rom;
    const FrameRun on(*image, 240, true), off(*image, 240, false);
    EXPECT_GT(on.pairs.size(), 240u * 700);
    EXPECT_TRUE(off.pairs.empty());
    EXPECT_TRUE(on.lastPicture == off.lastPicture);
}

} // namespace
} // namespace octopad
