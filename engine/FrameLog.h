// A timing log for measuring key-to-picture latency: when the environment variable
// OCTOPAD_FRAME_LOG names a file, every key event and every present is written to it, one line
// each, with the steady clock in nanoseconds (CLOCK_MONOTONIC on Linux, the clock a measuring
// script reads with time.monotonic_ns()):
//
//   key <ns> <1 pressed | 0 released>
//   present <ns> <hash of the live pictures drawn in that frame, hex>
//
// The hash covers the pixels of the textures marked live (the game picture), so a script finds
// the first present whose picture differs after a key. Off (no file), it costs one branch.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace octopad::engine {

class Texture;

class FrameLog {
  public:
    FrameLog(); // opens the file OCTOPAD_FRAME_LOG names, if any
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    bool On() const { return _file != nullptr; }
    void Key(bool aPressed);
    void Present(const std::vector<Texture*>& aLivePictures);

  private:
    std::FILE* _file = nullptr;
};

} // namespace octopad::engine
