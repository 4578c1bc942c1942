// The audio output on SDL's dummy driver: the device is 44100 Hz stereo float, the callback
// pulls blocks on the audio thread, and a block left untouched is silence.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/CircularBuffer.h"
#include "engine/AudioSource.h"
#include "engine/Scene.h"
#include "engine/TestDriver.h"

using namespace octopad::engine;

namespace {

// A tiny stand-in for the app's ring: blocks of samples handed to the callback in order.
struct BlockQueue {
    std::mutex m;
    std::vector<std::vector<float>> blocks;
    std::vector<std::vector<float>> played;
    std::atomic<int> calls{0};
    void Fill(std::span<float> aBlock) {
        ++calls;
        std::vector<float> copy;
        {
            std::lock_guard lock(m);
            if (!blocks.empty() && blocks.front().size() == aBlock.size()) {
                std::copy(blocks.front().begin(), blocks.front().end(), aBlock.begin());
                blocks.erase(blocks.begin());
            }
            // else: leave the block as it came (silence)
            played.emplace_back(aBlock.begin(), aBlock.end());
        }
    }
};

bool WaitFor(const std::function<bool()>& aCondition) {
    for (int i = 0; i < 400 && !aCondition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return aCondition();
}

} // namespace

TEST(AudioSourceTest, DummyDeviceIsStereoFloatAt44100AndPullsBlocksOrSilence) {
    TestDriver t;
    AudioSource* source = nullptr;
    t.Show("S", [&](Scene& s) { source = &s.CreateObject("SoundSystem").AddComponent<AudioSource>(); });
    BlockQueue q;
    std::atomic<int> channelsSeen{0};
    source->blockFrames = 512;
    source->SetBlockCallback([&](std::span<float> aBlock, int aChannels) {
        channelsSeen.store(aChannels);
        q.Fill(aBlock);
    });
    const size_t floats = 512 * 2;
    {
        std::lock_guard lock(q.m);
        q.blocks.push_back(std::vector<float>(floats, 0.25f));
        q.blocks.push_back(std::vector<float>(floats, -0.5f));
    }
    ASSERT_TRUE(source->Play()) << "the dummy driver is always there";
    const AudioSource::Format format = source->Obtained();
    EXPECT_EQ(format.frequency, 44100);
    EXPECT_EQ(format.channels, 2);
    EXPECT_TRUE(format.isFloat32);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");

    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(q.m);
        return q.played.size() >= 3;
    })) << "the audio thread never asked for blocks";
    {
        std::lock_guard lock(q.m);
        EXPECT_EQ(q.played[0], std::vector<float>(floats, 0.25f));
        EXPECT_EQ(q.played[1], std::vector<float>(floats, -0.5f));
        EXPECT_EQ(q.played[2], std::vector<float>(floats, 0.0f)) << "nothing buffered: silence";
    }
    EXPECT_EQ(channelsSeen.load(), 2);

    // Stopped: no more blocks; locked: the callback waits.
    source->Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const int stopped = q.calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(q.calls.load(), stopped);
    source->Play();
    source->WithDeviceLocked([&] {
        const int now = q.calls.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(q.calls.load(), now) << "no block while the device is locked";
    });
    // Unloading the scene closes the device before the component (and its callback) goes.
    t.Scenes().UnloadScene("S");
    t.Step();
    const int closed = q.calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(q.calls.load(), closed);
}

TEST(AudioSourceTest, CallbackPullsTheBlocksTheRingHoldsThenSilence) {
    // The play screen's path: the ring is filled on one thread, the device's callback copies a
    // block out of it only while more than a block is buffered, and plays silence otherwise.
    TestDriver t;
    AudioSource* source = nullptr;
    t.Show("S", [&](Scene& s) { source = &s.CreateObject("SoundSystem").AddComponent<AudioSource>(); });
    constexpr int kFrames = 256;
    constexpr size_t kFloats = kFrames * 2;
    octopad::CircularBuffer ring(50000);
    // Two and a half blocks of the numbers 1, 2, 3, ... as interleaved pairs.
    const int buffered = static_cast<int>(kFloats * 5 / 2);
    for (int i = 1; i <= buffered; i += 2)
        ASSERT_TRUE(ring.Put(static_cast<float>(i), static_cast<float>(i + 1)));

    std::mutex m;
    std::vector<std::vector<float>> played;
    source->blockFrames = kFrames;
    source->SetBlockCallback([&](std::span<float> aBlock, int) {
        ring.ReadBlock(aBlock);
        std::lock_guard lock(m);
        played.emplace_back(aBlock.begin(), aBlock.end());
    });
    ASSERT_TRUE(source->Play());
    ASSERT_EQ(source->Obtained().blockFrames, kFrames);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(m);
        return played.size() >= 4;
    })) << "the audio thread never asked for blocks";
    source->Stop();
    std::lock_guard lock(m);
    for (size_t b = 0; b < 2; ++b) {
        ASSERT_EQ(played[b].size(), kFloats);
        for (size_t i = 0; i < kFloats; ++i)
            ASSERT_EQ(played[b][i], static_cast<float>(b * kFloats + i + 1)) << "block " << b << " at " << i;
    }
    // Half a block left: not enough for a whole block, so silence and nothing consumed.
    EXPECT_EQ(played[2], std::vector<float>(kFloats, 0.0f));
    EXPECT_EQ(played[3], std::vector<float>(kFloats, 0.0f));
    EXPECT_EQ(ring.Size(), static_cast<int32_t>(kFloats / 2));
}

TEST(AudioSourceTest, NoAudioOutputMeansNoSoundAndNothingElseBreaks) {
    // A host without any usable output (here: a driver that does not exist): Play reports it,
    // and the other calls stay harmless, so the game runs on silently.
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = old ? old : "";
    ::setenv("SDL_AUDIODRIVER", "octopad-no-such-driver", 1);
    {
        TestDriver t;
        AudioSource* source = nullptr;
        t.Show("S", [&](Scene& s) { source = &s.CreateObject("SoundSystem").AddComponent<AudioSource>(); });
        std::atomic<int> calls{0};
        source->SetBlockCallback([&](std::span<float>, int) { ++calls; });
        EXPECT_FALSE(source->Play());
        EXPECT_FALSE(source->IsPlaying());
        EXPECT_EQ(source->Obtained().frequency, 0);
        bool ran = false;
        source->WithDeviceLocked([&] { ran = true; });
        EXPECT_TRUE(ran);
        source->Stop();
        t.Step(3);
        EXPECT_EQ(calls.load(), 0);
        t.Scenes().UnloadScene("S");
        t.Step();
    }
    if (old)
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
}
