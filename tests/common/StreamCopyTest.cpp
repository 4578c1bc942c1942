// Stream copy across the buffer size, and failures on either side.
#include "common/extras/StreamCopy.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

namespace octopad {
namespace {

TEST(StreamCopyTest, CopiesEverythingAcrossBufferBoundaries) {
    const size_t kB = StreamCopy::BUFFER_SIZE;
    for (size_t size : {size_t{0}, size_t{1}, kB - 1, kB, kB + 1, 3 * kB + 17}) {
        std::string data(size, '\0');
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<char>(i * 31 + 7);
        std::istringstream in(data);
        std::ostringstream out;
        uint64_t copied = 99;
        EXPECT_TRUE(StreamCopy::CopyTo(in, out, &copied)) << size;
        EXPECT_EQ(copied, size);
        EXPECT_EQ(out.str(), data) << size;
    }
}

// An output that accepts only a few bytes, like a full disk.
class FullSink : public std::streambuf {
  protected:
    int_type overflow(int_type aCh) override { return room_-- > 0 ? aCh : traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize aCount) override {
        std::streamsize taken = std::min<std::streamsize>(aCount, room_);
        room_ -= taken;
        return taken;
    }

  private:
    std::streamsize room_ = 10;
};

// An input that fails after its first piece, like a read error.
class BrokenSource : public std::streambuf {
  protected:
    int_type underflow() override {
        if (served_) throw std::runtime_error("read error");
        served_ = true;
        setg(data_, data_, data_ + 4);
        return traits_type::to_int_type(data_[0]);
    }

  private:
    char data_[4] = {'a', 'b', 'c', 'd'};
    bool served_ = false;
};

TEST(StreamCopyTest, ReportsAFullOutputAndABrokenInput) {
    std::istringstream in(std::string(100, 'x'));
    FullSink sinkBuffer;
    std::ostream sink(&sinkBuffer);
    EXPECT_FALSE(StreamCopy::CopyTo(in, sink));

    BrokenSource sourceBuffer;
    std::istream source(&sourceBuffer); // the stream turns the exception into badbit
    std::ostringstream out;
    EXPECT_FALSE(StreamCopy::CopyTo(source, out));
}

} // namespace
} // namespace octopad
