// An SDL audio output device opened for 44100 Hz stereo 32-bit float, whose callback runs on
// SDL's audio thread. SDL converts to whatever the hardware really runs, so a 48 kHz card
// plays our samples at the right pitch. No SDL type appears in this header.
#pragma once

#include <functional>
#include <span>
#include <string>

namespace octopad::engine::backend {

class AudioDevice {
  public:
    // Fills one block of interleaved samples; the block arrives cleared to silence.
    using Fill = std::function<void(std::span<float> aBlock, int aChannels)>;

    struct Format {
        int frequency = 0;
        int channels = 0;
        bool isFloat32 = false;
        int samples = 0; // sample frames per block
    };

    AudioDevice() = default;
    ~AudioDevice() { Close(); }
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the device paused. False (with aError) when no output can be opened.
    bool Open(int aFrequency, int aChannels, int aFrames, Fill aFill, std::string& aError);
    void Close(); // stops the callback and waits for one in flight
    bool IsOpen() const { return _device != 0; }
    void SetPaused(bool aPaused);
    void Lock(); // no callback runs until Unlock
    void Unlock();
    const Format& Obtained() const { return _obtained; }
    static std::string DriverName();

  private:
    static void Callback(void* aUser, unsigned char* aStream, int aLength);
    unsigned _device = 0;
    unsigned _subsystem = 0;
    Format _wanted;
    Format _obtained;
    Fill _fill;
    bool _mismatchLogged = false;
};

} // namespace octopad::engine::backend
