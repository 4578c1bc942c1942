// nesrun's audio output: 16-bit conversion, the audio hash and the WAV file.
#include "tools/nesrun/AudioCapture.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace octopad {

namespace {
// Turns pairs of floating-point samples into 16-bit little-endian bytes, which go to a running
// hash and, while a WAV file is open, through a buffer to that file. Hashing and clip counting
// work without a file. The header is first written with empty sizes and rewritten on closing, when
// the length is known. That length comes from the count of all pairs added, so the file must be
// opened before the first pair.
constexpr size_t FLUSH_BYTES = 1 << 16;
constexpr uint32_t HEADER_BYTES = 44;

// The 44-byte header of a stereo 16-bit PCM WAV holding dataBytes of samples.
std::array<char, HEADER_BYTES> wavHeader(int32_t sampleRate, uint32_t dataBytes) {
    std::array<char, HEADER_BYTES> h{};
    size_t at = 0;
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            h[at++] = t[i];
    };
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            h[at++] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const auto rate = static_cast<uint32_t>(sampleRate);
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes plus the
    // samples.
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);       // format chunk size
    put(1, 2);        // PCM
    put(2, 2);        // channels
    put(rate, 4);     // frames per second
    put(rate * 4, 4); // bytes per second
    put(4, 2);        // bytes per frame
    put(16, 2);       // bits per sample
    tag("data");
    put(dataBytes, 4);
    return h;
}
} // namespace

// closeWav can throw, and an exception leaving a destructor would end the program. Call closeWav
// directly to learn of a write error.
AudioCapture::~AudioCapture() {
    if (_wav.is_open()) {
        try {
            closeWav();
        } catch (...) {
            // Destruction after a failed run: the caller has already reported the failure.
        }
    }
}

int16_t AudioCapture::toPcm16(double value) {
    // 0.5 becomes 16384, while 1.0 becomes 32768 and is limited to 32767. The limits come before
    // the cast, which is undefined for values out of range.
    const double scaled = std::nearbyint(value * 32768.0);
    if (!(scaled > -32768.0)) return -32768; // also NaN
    if (scaled > 32767.0) return 32767;
    return static_cast<int16_t>(scaled);
}

void AudioCapture::openWav(const std::string& path, int32_t sampleRate) {
    _wav.open(path, std::ios::binary | std::ios::trunc);
    if (!_wav) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    _wavPath = path;
    const auto header = wavHeader(sampleRate, 0); // sizes completed by closeWav
    _wav.write(header.data(), static_cast<std::streamsize>(header.size()));
    // A pair adds 4 bytes and the buffer is flushed on reaching FLUSH_BYTES, so it never outgrows
    // this reservation.
    _buffer.reserve(FLUSH_BYTES + 8);
    _sampleRate = sampleRate;
}

void AudioCapture::putSample(int16_t s) {
    const uint16_t u = static_cast<uint16_t>(s);
    const uint8_t lo = static_cast<uint8_t>(u & 0xFF), hi = static_cast<uint8_t>(u >> 8);
    _hash.add(lo);
    _hash.add(hi);
    if (_wav.is_open()) {
        _buffer.push_back(static_cast<char>(lo));
        _buffer.push_back(static_cast<char>(hi));
    }
}

void AudioCapture::addPair(double left, double right) {
    const int16_t l = toPcm16(left), r = toPcm16(right);
    // Counts samples, not pairs, whose stored value differs from the rounded one: 1.0 counts, -1.0
    // does not, and NaN does because it equals nothing.
    if (l != std::nearbyint(left * 32768.0)) ++_clipped;
    if (r != std::nearbyint(right * 32768.0)) ++_clipped;
    putSample(l);
    putSample(r);
    ++_pairs;
    if (_buffer.size() >= FLUSH_BYTES) flush();
}

void AudioCapture::flush() {
    if (!_buffer.empty() && _wav.is_open())
        _wav.write(_buffer.data(), static_cast<std::streamsize>(_buffer.size()));
    _buffer.clear();
}

void AudioCapture::closeWav() {
    if (!_wav.is_open()) return;
    flush();
    const uint64_t dataBytes = _pairs * 4;
    // The size fields have 32 bits. Closing before the throw keeps the destructor from trying
    // again.
    if (dataBytes + HEADER_BYTES > 0xFFFFFFFFULL) {
        _wav.close();
        throw std::runtime_error("cannot write " + *_wavPath + ": the run is too long for a WAV file");
    }
    const auto header = wavHeader(_sampleRate, static_cast<uint32_t>(dataBytes));
    _wav.seekp(0);
    _wav.write(header.data(), static_cast<std::streamsize>(header.size()));
    _wav.flush();
    // Stream errors persist, so this also catches a failed write from an earlier flush.
    const bool ok = static_cast<bool>(_wav);
    _wav.close();
    if (!ok) throw std::runtime_error("cannot write " + *_wavPath + ": " + std::strerror(errno));
}

} // namespace octopad
