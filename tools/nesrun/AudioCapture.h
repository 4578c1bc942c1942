// nesrun's audio output: takes the core's stereo pairs (doubles, unclipped), turns each into
// 16-bit PCM clipped to the 16-bit range (only here: the core's pairs stay unclipped), keeps a
// 64-bit FNV-1a hash over the 16-bit little-endian interleaved samples (the bytes a WAV holds),
// and optionally streams them into a 44-byte-header PCM WAV file.
#pragma once

#include "tools/nesrun/Fnv1a.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace octopad {

class AudioCapture {
  public:
    AudioCapture() = default;
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // Starts writing a stereo 16-bit WAV at sampleRate Hz; raises std::runtime_error
    // ("cannot write FILE: reason") when the file cannot be created.
    void openWav(const std::string& path, int32_t sampleRate);
    // One pair from Options::onAudioSample.
    void addPair(double left, double right);
    // Completes the WAV header; raises std::runtime_error when the data could not be written.
    void closeWav();

    static int16_t toPcm16(double value);

    uint64_t hash() const { return _hash.value(); }
    uint64_t pairs() const { return _pairs; }
    uint64_t clipped() const { return _clipped; } // samples that lay outside the 16-bit range

  private:
    void putSample(int16_t s);
    void flush();

    Fnv1a _hash;
    uint64_t _pairs = 0;
    uint64_t _clipped = 0;
    std::optional<std::string> _wavPath;
    int32_t _sampleRate = 44100;
    std::ofstream _wav;
    std::vector<char> _buffer; // PCM bytes not yet written
};

} // namespace octopad
