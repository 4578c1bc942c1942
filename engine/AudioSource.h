// A streamed audio output on a scene object: 44100 Hz, stereo, 32-bit float, pulled in blocks
// by a callback on SDL's audio thread. The block arrives as silence; whatever the callback
// leaves untouched plays as silence. The callback must not allocate or block for long.
//
// Thread rules: Play, Stop, SetBlockCallback and the destructor are for the main thread;
// the callback runs on the audio thread. WithDeviceLocked runs a function while no callback
// runs (e.g. to empty a ring buffer shared with the callback). The device closes, waiting for
// a callback in flight, when the component is destroyed.
#pragma once

#include <functional>
#include <memory>
#include <span>

#include "engine/Component.h"

namespace octopad::engine {

namespace backend {
class AudioDevice;
}

class AudioSource : public Component {
  public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    using BlockCallback = std::function<void(std::span<float> aBlock, int aChannels)>;

    AudioSource();
    ~AudioSource() override;

    // Frames per block asked of the device (set before the first Play).
    int blockFrames = 1024;

    void SetBlockCallback(BlockCallback aCallback); // safe while playing
    // Opens the device on first use; false (logged) when there is no audio output.
    bool Play();
    void Stop();
    bool IsPlaying() const { return _playing; }
    void WithDeviceLocked(const std::function<void()>& aFunction);

    struct Format {
        int frequency = 0;
        int channels = 0;
        bool isFloat32 = false;
        int blockFrames = 0;
    };
    // What the device gave (zeros before the device is open).
    Format Obtained() const;

    void OnDestroy() override;

  private:
    void Close();
    std::unique_ptr<backend::AudioDevice> _device;
    BlockCallback _callback; // read on the audio thread under the device lock
    bool _playing = false;
};

} // namespace octopad::engine
