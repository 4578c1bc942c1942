// Helper of the game tests: a machine running one of the built-in games from the resource
// store, with joypad presses by frame, the last picture, sound activity per frame and the game's
// variables by name (from the label file ld65 writes beside the objects).
#pragma once

#include "emulator/NES.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace octopad::test {

inline std::string gameImagePath(const std::string& name) {
    return std::string(OCTOPAD_BINARY_DIR) + "/resources/" + name + ".nes";
}

class GameMachine {
  public:
    static constexpr uint32_t BLACK = 0x000000FF;

    explicit GameMachine(const std::string& name)
        : GameMachine(name, gameImagePath(name),
                      std::string(OCTOPAD_BINARY_DIR) + "/games/" + name + "/" + name + ".labels") {}
    // Another image built with the toolkit (a test fixture), with its ld65 label file.
    GameMachine(const std::string& name, const std::string& imagePath, const std::string& labelsPath)
        : _name(name) {
        std::ifstream in(imagePath, std::ios::binary);
        _image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        opts = std::make_shared<Options>();
        opts->loadRom = [this](const std::string&) { return std::optional<std::vector<uint8_t>>(_image); };
        opts->onFrame = [this](const std::vector<uint32_t>& b) { picture = b; };
        opts->onAudioSample = [this](double l, double) {
            ++samples;
            _minSample = std::min(_minSample, l);
            _maxSample = std::max(_maxSample, l);
            _sounding |= channelsSounding();
        };
        nes = std::make_unique<NES>(opts);
        nes->loadROM(name);
        readLabels(labelsPath);
    }

    bool loaded() const { return !_image.empty(); }

    // One frame; true when the sound moved during it.
    bool frame() {
        _minSample = 1e9;
        _maxSample = -1e9;
        _sounding = 0;
        nes->frame(false);
        ++frameCount;
        for (int c = 0; c < CHANNELS; ++c)
            channelFrames[c] += (_sounding >> c) & 1;
        return _maxSample - _minSample > 1e-4;
    }
    // One frame as the machine's frame loop runs it, with `watch` called before every
    // instruction with the address it starts at (to see where code runs and which bank is in).
    void frameWatching(const std::function<void(int32_t)>& watch) {
        Cpu& c = *nes->cpu;
        nes->ppu->beginFrame(false);
        for (;;) {
            int32_t cycles;
            if (c.cyclesToHalt <= 0) {
                c.cyclesToHalt = 0;
                // (the interrupt entry first, so the address is the instruction's own)
                cycles = c.irqRequested ? c.serviceInterrupt() : 0;
                watch((c.REG_PC + 1) & 0xFFFF);
                cycles += c.emulate();
                if (c.crash) return;
            } else {
                cycles = std::min(c.cyclesToHalt, 8);
                c.cyclesToHalt -= cycles;
            }
            if (nes->opts->emulateSound) nes->apu->clockFrameCounter(cycles);
            if (nes->ppu->advance(cycles * 3, false)) break;
        }
        for (Joypad& pad : nes->controllers)
            pad.endFrame();
        ++frameCount;
    }
    // Runs frames; returns how many of them had sound.
    int run(int frames) {
        int sounding = 0;
        for (int i = 0; i < frames; ++i)
            sounding += frame() ? 1 : 0;
        return sounding;
    }
    // Holds a button for some frames, then lets go (and waits the same number of frames).
    void tap(int32_t button, int frames = 4, int32_t pad = 0) {
        nes->buttonDown(pad, button);
        run(frames);
        nes->buttonUp(pad, button);
        run(frames);
    }

    // A game variable by its label.
    int32_t addressOf(const std::string& label) const {
        auto it = _labels.find(label);
        if (it == _labels.end()) {
            ADD_FAILURE() << _name << " has no label " << label;
            return 0;
        }
        return it->second;
    }
    int32_t var(const std::string& label, int offset = 0) {
        return nes->cpu->load(addressOf(label) + offset);
    }
    void setVar(const std::string& label, int offset, int32_t value) {
        nes->cpu->write(addressOf(label) + offset, value);
    }

    // Tiles of name table 0 at a row from a column as text (the toolkit's font is ASCII; other
    // tiles read as '.').
    std::string screenText(int row, int column, int length) const {
        std::string text;
        for (int c = column; c < column + length; ++c) {
            int32_t tile = nes->ppu->mirroredLoad(0x2000 + row * 32 + c);
            text += tile >= 0x20 && tile < 0x60 ? static_cast<char>(tile) : '.';
        }
        return text;
    }

    int nonBlackPixels() const {
        return static_cast<int>(
            std::count_if(picture.begin(), picture.end(), [](uint32_t p) { return p != BLACK; }));
    }
    // The picture rows [y0, y1) as one vector, to compare regions between frames.
    std::vector<uint32_t> rows(int y0, int y1) const {
        if (picture.size() < 61440) return {};
        return {picture.begin() + y0 * 256, picture.begin() + y1 * 256};
    }

    // The sound unit's channels, in the order of channelFrames.
    enum Channel { SQUARE1, SQUARE2, TRIANGLE, NOISE, DMC, CHANNELS };
    // Frames in which each channel sounded (at least once among the frame's samples).
    std::array<int, CHANNELS> channelFrames{};

    std::shared_ptr<Options> opts;
    std::unique_ptr<NES> nes;
    std::vector<uint32_t> picture;
    int frameCount = 0;
    int64_t samples = 0; // sound samples the machine produced so far

  private:
    // Bits (1 << Channel) of the channels that are audible right now: a volume above zero and
    // a running length counter (the triangle: both counters and a period it can play).
    unsigned channelsSounding() const {
        const Apu& p = *nes->apu;
        unsigned bits = 0;
        if (p.square1.envelope.volume > 0 && p.square1.getLengthStatus()) bits |= 1u << SQUARE1;
        if (p.square2.envelope.volume > 0 && p.square2.getLengthStatus()) bits |= 1u << SQUARE2;
        if (p.triangle.linearCounter > 0 && p.triangle.getLengthStatus() && p.triangle.progTimerMax > 7)
            bits |= 1u << TRIANGLE;
        if (p.noise.envelope.volume > 0 && p.noise.getLengthStatus()) bits |= 1u << NOISE;
        if (p.dmc.getLengthStatus()) bits |= 1u << DMC;
        return bits;
    }

    void readLabels(const std::string& path) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string al, addr, label;
            if (s >> al >> addr >> label && al == "al" && label.size() > 1)
                _labels[label.substr(1)] = static_cast<int32_t>(std::stoul(addr, nullptr, 16));
        }
    }

    std::string _name;
    std::vector<uint8_t> _image;
    std::map<std::string, int32_t> _labels;
    double _minSample = 0, _maxSample = 0;
    unsigned _sounding = 0;
};

} // namespace octopad::test
