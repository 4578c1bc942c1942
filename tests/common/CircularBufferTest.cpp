// The audio ring: the block rules the audio callback relies on, wrapping, a full ring, reset,
// and a writer, a reader and a resetter on three threads (run under the tsan preset too).
#include "common/CircularBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace octopad {
namespace {

// Stores the floats first, first + 1, ... as pairs (count must be even).
void PutSequence(CircularBuffer& aRing, int aFirst, int aCount) {
    for (int i = 0; i < aCount; i += 2)
        ASSERT_TRUE(aRing.Put(static_cast<float>(aFirst + i), static_cast<float>(aFirst + i + 1)));
}

std::vector<float> Drain(CircularBuffer& aRing) {
    std::vector<float> out(static_cast<size_t>(aRing.Size()));
    EXPECT_EQ(aRing.ReadToArray(out), static_cast<int32_t>(out.size()));
    return out;
}

TEST(CircularBufferTest, BlockIsCopiedOnlyWhenMoreThanABlockIsBuffered) {
    struct Case {
        int buffered;
        bool copied;
        int left;
    };
    for (Case c : {Case{0, false, 0}, Case{998, false, 998}, Case{1000, false, 1000}, Case{1002, true, 2}}) {
        CircularBuffer ring(50000);
        PutSequence(ring, 1, c.buffered);
        std::vector<float> block(1000, 7.0f);
        EXPECT_EQ(ring.ReadBlock(block), c.copied) << c.buffered;
        EXPECT_EQ(ring.Size(), c.left) << c.buffered;
        for (size_t i = 0; i < block.size(); ++i) {
            // Sound in storing order, or silence (never the stale content of the block).
            ASSERT_EQ(block[i], c.copied ? static_cast<float>(1 + i) : 0.0f) << c.buffered << " at " << i;
        }
    }
}

TEST(CircularBufferTest, ReadWrapsAroundTheEndOfTheStorage) {
    CircularBuffer ring(50000);
    // Bring the read position to 49900, then buffer 1100 floats: 100 before the end, 1000 after.
    PutSequence(ring, 0, 49900);
    Drain(ring);
    PutSequence(ring, 100000, 1100);
    EXPECT_EQ(ring.Size(), 1100);

    std::vector<float> block(1024);
    ASSERT_TRUE(ring.ReadBlock(block));
    for (size_t i = 0; i < block.size(); ++i)
        ASSERT_EQ(block[i], static_cast<float>(100000 + i)) << i;
    EXPECT_EQ(ring.Size(), 76);
    std::vector<float> rest = Drain(ring);
    ASSERT_EQ(rest.size(), 76u);
    EXPECT_EQ(rest.front(), 101024.0f);
    EXPECT_EQ(rest.back(), 101099.0f);
}

TEST(CircularBufferTest, ReadToArrayFillsFromTheOffsetAndStopsAtWhatIsBuffered) {
    CircularBuffer ring(16);
    PutSequence(ring, 1, 6);
    std::vector<float> dest(10, -1.0f);
    EXPECT_EQ(ring.ReadToArray(dest, 3), 6);
    EXPECT_EQ(dest, (std::vector<float>{-1, -1, -1, 1, 2, 3, 4, 5, 6, -1}));
    EXPECT_EQ(ring.ReadToArray(dest, 0), 0);
    EXPECT_EQ(ring.ReadToArray(dest, 10), 0); // no room
    EXPECT_EQ(ring.ReadToArray(dest, -1), 0);
}

TEST(CircularBufferTest, FullRingDropsTheNewestPairsAndKeepsWhatIsBuffered) {
    CircularBuffer ring(8);
    PutSequence(ring, 1, 8); // the whole capacity is usable
    EXPECT_EQ(ring.Size(), 8);
    EXPECT_FALSE(ring.Put(100.0f, 101.0f));
    EXPECT_FALSE(ring.Put(102.0f));
    EXPECT_EQ(ring.DroppedFloats(), 3u);
    EXPECT_EQ(Drain(ring), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));

    // Space freed by the reader is usable again, across the wrap.
    PutSequence(ring, 20, 6);
    EXPECT_EQ(Drain(ring), (std::vector<float>{20, 21, 22, 23, 24, 25}));
}

TEST(CircularBufferTest, ResetAndSkipEmptyTheRingAtOnceEvenWhenFull) {
    for (bool useReset : {true, false}) {
        CircularBuffer ring(8);
        PutSequence(ring, 1, 8);
        if (useReset)
            ring.Reset();
        else
            ring.Skip();
        EXPECT_EQ(ring.Size(), 0);
        std::vector<float> block(2, 9.0f);
        EXPECT_FALSE(ring.ReadBlock(block));
        EXPECT_EQ(block, (std::vector<float>{0, 0}));
        // The writer has the whole ring again at once; the reader sees only the new floats.
        PutSequence(ring, 50, 8);
        EXPECT_EQ(Drain(ring), (std::vector<float>{50, 51, 52, 53, 54, 55, 56, 57}));
    }
}

TEST(CircularBufferTest, RejectsCapacitiesThatCannotHoldPairs) {
    EXPECT_THROW(CircularBuffer(0), std::invalid_argument);
    EXPECT_THROW(CircularBuffer(7), std::invalid_argument);
    EXPECT_THROW(CircularBuffer(-2), std::invalid_argument);
    EXPECT_EQ(CircularBuffer(2).MaxSize(), 2);
}

// Writer, reader and resetter at once. The writer stores the consecutive numbers 0, 1, 2, ...
// (a dropped pair is offered again), so every block the reader accepts must be a run of
// consecutive numbers, later than everything read before; a reset may only cause a gap between
// blocks. Floats hold integers exactly up to 2^24. The ring is small so that the writer refills
// slots freed by a reset while the reader may still be copying them.
TEST(CircularBufferTest, WriterReaderAndResetOnThreeThreads) {
    constexpr int kFloats = 1 << 20;
    CircularBuffer ring(64);
    std::atomic<bool> writerDone{false};
    std::atomic<int> resets{0};

    std::thread writer([&] {
        for (int next = 0; next < kFloats;) {
            if (ring.Put(static_cast<float>(next), static_cast<float>(next + 1)))
                next += 2;
            else
                std::this_thread::yield();
        }
        writerDone.store(true);
    });
    std::thread resetter([&] {
        while (!writerDone.load()) {
            ring.Reset();
            resets.fetch_add(1);
            for (int i = 0; i < 200 && !writerDone.load(); ++i)
                std::this_thread::yield();
        }
    });

    std::vector<float> block(16);
    float last = -1.0f;
    size_t soundBlocks = 0;
    while (!writerDone.load() || ring.Size() > static_cast<int32_t>(block.size())) {
        if (!ring.ReadBlock(block)) {
            for (float v : block)
                ASSERT_EQ(v, 0.0f);
            std::this_thread::yield();
            continue;
        }
        ++soundBlocks;
        ASSERT_GT(block[0], last);
        for (size_t i = 1; i < block.size(); ++i)
            ASSERT_EQ(block[i], block[i - 1] + 1.0f) << "at " << i;
        last = block.back();
    }
    writer.join();
    resetter.join();
    EXPECT_GT(soundBlocks, 0u);
    EXPECT_GT(resets.load(), 0);
}

} // namespace
} // namespace octopad
