// nesrun's audio output: clipping to 16 bits, the audio hash and the WAV file layout.
#include "tools/nesrun/AudioCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace octopad {
namespace {

TEST(AudioCaptureTest, PairsBecomeSixteenBitSamplesClippedOnlyHere) {
    // Full scale is 32768, so 0.5 gives 16384 and -1.0 fits exactly as -32768, while 1.0 would
    // give 32768, one more than int16_t holds, and must come out as 32767. NaN has a fixed result
    // too, the lowest sample.
    const std::pair<double, int16_t> cases[] = {
        {0.0, 0},
        {1.0 / 32768, 1},
        {-1.0 / 32768, -1},
        {0.5, 16384},
        {-1.0, -32768},
        {1.0, 32767},
        {2.5, 32767},
        {-3.0, -32768},
        {32767.4 / 32768, 32767},
        {std::nan(""), -32768},
    };
    for (auto [value, pcm] : cases)
        EXPECT_EQ(AudioCapture::toPcm16(value), pcm) << value;

    AudioCapture capture;
    capture.addPair(0.25, -0.25);
    // One pair raises clipped() by two, so it counts single samples, while pairs() counts addPair
    // calls. No WAV is open here; the counters work without one.
    capture.addPair(1.5, -1.5); // both outside the range
    EXPECT_EQ(capture.pairs(), 2u);
    EXPECT_EQ(capture.clipped(), 2u);
}

TEST(AudioCaptureTest, HashIsFnv1a64OverTheLittleEndianInterleavedSamples) {
    AudioCapture none;
    EXPECT_EQ(none.hash(), 0xcbf29ce484222325ULL) << "no samples: the offset basis";

    AudioCapture silence;
    // Zero bytes still change an FNV-1a hash through its multiply, so silence differs from no
    // samples.
    silence.addPair(0.0, 0.0); // bytes 00 00 00 00
    EXPECT_EQ(silence.hash(), 0x4d25767f9dce13f5ULL);

    AudioCapture text;
    // Dividing by a power of two is exact, so 0x6261 comes back unrounded and its low byte 0x61,
    // 'a', is hashed first.
    text.addPair(0x6261 / 32768.0, 0x6463 / 32768.0); // bytes 'a' 'b' 'c' 'd'
    EXPECT_EQ(text.hash(), 0xfc179f83ee0724ddULL);
}

TEST(AudioCaptureTest, WritesAStereoSixteenBitPcmWav) {
    const auto path = std::filesystem::path(testing::TempDir()) / "audio_capture_test.wav";
    {
        AudioCapture capture;
        capture.openWav(path.string(), 44100);
        capture.addPair(0.0, -1.0 / 32768);
        capture.addPair(0.5, 2.0);
        capture.closeWav();
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two pairs of 4 bytes follow the 44-byte header. This must be an ASSERT, since the reads
    // below index without a bounds check.
    ASSERT_EQ(bytes.size(), 44u + 8u);
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     bytes[at + 3] << 24);
    };
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 52 - 8 = 44.
    EXPECT_EQ(u32(4), 36u + 8u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1u);         // PCM
    EXPECT_EQ(u16(22), 2u);         // stereo
    EXPECT_EQ(u32(24), 44100u);     // frames per second
    EXPECT_EQ(u32(28), 44100u * 4); // bytes per second
    EXPECT_EQ(u16(32), 4u);         // bytes per frame
    EXPECT_EQ(u16(34), 16u);        // bits
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(u32(40), 8u);
    // Low byte first, left before right: 0, -1 (FF FF), 16384 (00 40), and 2.0 clipped to 32767
    // (FF 7F).
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 44, bytes.end())),
              (std::vector<uint8_t>{0x00, 0x00, 0xFF, 0xFF, 0x00, 0x40, 0xFF, 0x7F}));
    std::filesystem::remove(path);
}

TEST(AudioCaptureTest, UnwritableWavIsAClearError) {
    AudioCapture capture;
    try {
        capture.openWav("/nonexistent-dir/out.wav", 44100);
        // Reached only if openWav returns without throwing.
        FAIL() << "expected a failure";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot write /nonexistent-dir/out.wav"), std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace octopad
