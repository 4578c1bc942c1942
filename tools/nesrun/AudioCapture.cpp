// nesrun's audio output: 16-bit conversion, the audio hash and the WAV file.
#include "tools/nesrun/AudioCapture.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace octopad {

namespace {
constexpr size_t FLUSH_BYTES = 1 << 16;
constexpr uint32_t HEADER_BYTES = 44;

void put16(std::vector<char>& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void put32(std::vector<char>& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}
std::vector<char> wavHeader(int32_t sampleRate, uint32_t dataBytes) {
    std::vector<char> h;
    auto tag = [&](const char* t) { h.insert(h.end(), t, t + 4); };
    tag("RIFF");
    put32(h, 36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(h, 16);                                    // format chunk size
    put16(h, 1);                                     // PCM
    put16(h, 2);                                     // channels
    put32(h, static_cast<uint32_t>(sampleRate));     // frames per second
    put32(h, static_cast<uint32_t>(sampleRate) * 4); // bytes per second
    put16(h, 4);                                     // bytes per frame
    put16(h, 16);                                    // bits per sample
    tag("data");
    put32(h, dataBytes);
    return h;
}
} // namespace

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
    _buffer.reserve(FLUSH_BYTES + 8);
    _sampleRate = sampleRate;
}

void AudioCapture::putSample(int16_t s) {
    const uint16_t u = static_cast<uint16_t>(s);
    const uint8_t lo = static_cast<uint8_t>(u & 0xFF), hi = static_cast<uint8_t>(u >> 8);
    _hash = (_hash ^ lo) * FNV_PRIME;
    _hash = (_hash ^ hi) * FNV_PRIME;
    if (_wav.is_open()) {
        _buffer.push_back(static_cast<char>(lo));
        _buffer.push_back(static_cast<char>(hi));
    }
}

void AudioCapture::addPair(double left, double right) {
    const int16_t l = toPcm16(left), r = toPcm16(right);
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
    if (dataBytes + HEADER_BYTES > 0xFFFFFFFFULL) {
        _wav.close();
        throw std::runtime_error("cannot write " + *_wavPath + ": the run is too long for a WAV file");
    }
    const auto header = wavHeader(_sampleRate, static_cast<uint32_t>(dataBytes));
    _wav.seekp(0);
    _wav.write(header.data(), static_cast<std::streamsize>(header.size()));
    _wav.flush();
    const bool ok = static_cast<bool>(_wav);
    _wav.close();
    if (!ok) throw std::runtime_error("cannot write " + *_wavPath + ": " + std::strerror(errno));
}

} // namespace octopad
