// The headless runner.
#include "tools/nesrun/Nesrun.h"

#include "common/Log.h"
#include "emulator/NES.h"
#include "tools/nesrun/AudioCapture.h"
#include "tools/nesrun/Fnv1a.h"
#include "tools/nesrun/InputScript.h"
#include "tools/nesrun/Picture.h"
#include "tools/nesrun/RegularFile.h"
#include "tools/nesrun/TestRom.h"
#include "tools/nesrun/Tracer.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

namespace octopad {

Nesrun::Nesrun(NesrunOptions aOptions, std::ostream& aOut, std::ostream& aErr)
    : _options(std::move(aOptions)), _out(aOut), _err(aErr) {}

// Defined here because the header only forward-declares NES and AudioCapture, and unique_ptr needs
// the full types to delete them.
Nesrun::~Nesrun() = default;

// loadState reads snapshots through here too, so the same limit holds for them; a file of exactly
// 8388608 bytes still passes.
std::vector<uint8_t> Nesrun::readFile(const std::string& path) {
    std::vector<uint8_t> data = RegularFile::read(path, MAX_ROM_FILE);
    if (data.size() > MAX_ROM_FILE) throw UsageError(path + ": too large to be an iNES image");
    return data;
}

// Builds the machine in a fixed order: read the file, fill in the Options callbacks, create the
// NES, then load the game by its bare file name. It must run before loadState, runSteps, runFrames
// and describe, which all dereference _nes.
void Nesrun::load() {
    auto bytes = std::make_shared<std::vector<uint8_t>>(readFile(_options.romPath));
    // The ROM's folder is the resource store and its file name the game's name, so snapshots
    // name a plain resource (a snapshot of another game in that folder loads it from there).
    const std::filesystem::path romFile(_options.romPath);
    const std::string gameName = romFile.filename().string();
    const std::filesystem::path folder = romFile.parent_path();
    auto opts = std::make_shared<Options>();
    opts->onStatusUpdate = [this](const std::string& s) { _status = s; };
    // Keeps only the address of the machine's picture, not a copy of its pixels, so _picture is
    // valid only while the machine holds that vector.
    opts->onFrame = [this](const std::vector<uint32_t>& picture) { _picture = &picture; };
    opts->emulateSound = !_options.noSound;
    opts->skipIdleWaits = !_options.noIdleSkip;
    // runFrames uses _audio without a null check, so this condition must cover both options that
    // lead it there.
    if (_options.hash || _options.wavPath) {
        _audio = std::make_unique<AudioCapture>();
        opts->onAudioSample = [audio = _audio.get()](double l, double r) { audio->addPair(l, r); };
    }
    opts->loadRom = [this, bytes, gameName,
                     folder](const std::string& name) -> std::optional<std::vector<uint8_t>> {
        // The ROM's own name is answered from the bytes already read, which the lambda keeps alive
        // through its shared_ptr.
        if (name == gameName) return *bytes;
        if (!NES::isPlainGameName(name)) return std::nullopt;
        const std::filesystem::path path = folder / name;
        try {
            return readFile(path.string());
        } catch (const UsageError& e) {
            // A game that is not there is the snapshot's fault; one that is there but cannot be
            // read is worth its own words.
            std::error_code ec;
            // symlink_status looks at the entry itself, so a dangling link counts as present and
            // its read error is kept for loadState to report.
            if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) _gameReadError = e.what();
            return std::nullopt;
        }
    };
    _nes = std::make_unique<NES>(opts);
    try {
        _nes->loadROM(gameName);
    } catch (const std::exception& e) {
        // run() catches UsageError only, so a refused image is turned into one, which gives
        // EXIT_BAD_INPUT and puts the path in the message.
        throw UsageError(_options.romPath + ": " + e.what());
    }
    _nes->ppu->forceDotPath = _options.dotPath;
    if (_nes->rom->missingBytes > 0)
        _err << "nesrun: warning: " << _options.romPath << " is " << _nes->rom->missingBytes
             << " bytes shorter than its header announces; the missing bytes read 0\n";
}

void Nesrun::describe() {
    const Cartridge& rom = *_nes->rom;
    _out << _options.romPath << ": mapper " << rom.mapperType << " (" << rom.getMapperName() << "), "
         << rom.romCount << " x 16 KB PRG, " << rom.vromCount << " x 4 KB CHR"
         << (rom.vromCount == 0 ? " (pattern RAM)" : "") << ", mirroring " << rom.getMirroringType()
         << (rom.batteryRam ? ", battery" : "") << (rom.trainer ? ", trainer" : "") << "\n";
}

int Nesrun::runSteps() {
    Cpu& cpu = *_nes->cpu;
    uint64_t cycles = 0;
    if (_options.startPc) {
        // Automation start: no reset entry, the state the reset sequence would leave.
        cpu.irqRequested = false;
        cpu.irqLines = 0;
        // REG_PC holds the address just before the next opcode: a start at C000 stores BFFF, and a
        // start at 0 wraps to FFFF.
        cpu.REG_PC = (*_options.startPc - 1) & 0xFFFF;
        cpu.REG_SP = 0x1FD;
        cpu.REG_ACC = cpu.REG_X = cpu.REG_Y = 0;
        cpu.setStatus(0x24);
        // The cost of the entry is counted by hand, since with irqRequested cleared the loop does
        // not call serviceInterrupt for it.
        cycles = Cpu::INTERRUPT_CYCLES;
    }
    std::ofstream trace;
    if (_options.tracePath) {
        trace.open(*_options.tracePath, std::ios::binary | std::ios::trunc);
        if (!trace) throw UsageError("cannot write " + *_options.tracePath + ": " + std::strerror(errno));
    }
    // With --steps 0 the loop body never runs, and a requested trace file is left empty.
    const int64_t steps = _options.steps.value_or(0);
    for (int64_t i = 0; i < steps; ++i) {
        // The interrupt entry is taken first, so a trace line shows the state the next
        // instruction starts from, with the entry's cycles counted.
        if (cpu.irqRequested) cycles += static_cast<uint64_t>(cpu.serviceInterrupt());
        if (trace.is_open()) trace << Tracer::line(cpu, cycles) << '\n';
        cycles += static_cast<uint64_t>(cpu.emulate());
        if (cpu.crash) {
            _err << "nesrun: " << _status << "\n";
            return EXIT_CRASHED;
        }
    }
    if (trace.is_open()) {
        trace.flush();
        if (!trace) throw UsageError("cannot write " + *_options.tracePath);
    }
    return EXIT_OK;
}

void Nesrun::saveState(const std::string& path) {
    const auto snapshot = _nes->ToBytes();
    if (!snapshot) throw UsageError("cannot take a snapshot of " + _options.romPath);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(snapshot->data()),
              static_cast<std::streamsize>(snapshot->size()));
    out.flush();
    // A failed open also leaves the stream in a failed state, where write does nothing, so this
    // one check covers opening, writing and flushing.
    if (!out) throw UsageError("cannot write " + path + ": " + std::strerror(errno));
}

void Nesrun::loadState(const std::string& path) {
    std::vector<uint8_t> bytes = readFile(path);
    // Cleared first so that a reason left by an earlier attempt is not reported for this one; the
    // loadRom callback may set it again during FromBytes.
    _gameReadError.reset();
    if (_nes->FromBytes(bytes)) return;
    if (_gameReadError) throw UsageError(path + ": the game it names cannot be loaded: " + *_gameReadError);
    throw UsageError(path + ": not a snapshot this machine can restore (damaged, cut short, or of a game "
                            "that is not in the ROM's folder)");
}

// Runs frames up to the last one, a crash or a cartridge RAM result, then finishes the trace,
// prints the bench line and hashes, completes the WAV and only then works out the exit status.
int Nesrun::runFrames() {
    NES& nes = *_nes;
    std::optional<InputScript> input;
    if (_options.inputPath) input = InputScript::load(*_options.inputPath);
    std::multimap<int64_t, std::string> pngs(_options.pngs.begin(), _options.pngs.end());

    std::optional<TestRom> testRom;
    if (_options.testRom) {
        if (_options.resultByte) {
            testRom.emplace(TestRom::Mode::RESULT_BYTE, *_options.resultByte);
        } else if (_options.screenText) {
            testRom.emplace(TestRom::Mode::SCREEN_TEXT);
        } else {
            testRom.emplace(TestRom::Mode::CART_RAM);
        }
    }
    // Only this mode can end the run early with a result: it is polled after every frame, while
    // the other two are read once by finalResult after the loop.
    const bool cartRam = testRom && !_options.resultByte && !_options.screenText;
    // A trace of a frame run: every instruction with the CPU cycle since power-on.
    std::ofstream trace;
    if (_options.tracePath) {
        trace.open(*_options.tracePath, std::ios::binary | std::ios::trunc);
        if (!trace) throw UsageError("cannot write " + *_options.tracePath + ": " + std::strerror(errno));
        nes.cpu->onInstruction = [&trace](const Cpu& cpu, int64_t cycle) {
            trace << Tracer::line(cpu, static_cast<uint64_t>(cycle)) << '\n';
        };
    }
    // NesrunOptions::parse leaves frames or maxFrames set for every frame run, which is what makes
    // the second dereference valid.
    const int64_t last = _options.frames ? *_options.frames : *_options.maxFrames;

    if (_options.wavPath) {
        try {
            _audio->openWav(*_options.wavPath, nes.opts->sampleRate);
        } catch (const std::runtime_error& e) {
            throw UsageError(e.what());
        }
    }

    using Clock = std::chrono::steady_clock;
    Clock::duration emulated{};
    std::optional<TestRom::Result> result;
    int64_t frame = 1;
    for (; frame <= last; ++frame) {
        if (input) input->apply(nes, frame);
        // A skipped frame still runs in full; only its picture is not prepared.
        const bool draw = !_options.skipAlternate || frame % 2 == 1 || frame == last || pngs.count(frame) > 0;
        // Only the frame() call is timed, so writing PNGs and snapshots stays out of the --bench
        // figures.
        const auto start = Clock::now();
        nes.frame(!draw);
        emulated += Clock::now() - start;
        // A crash leaves before the snapshots, PNGs and poll of this frame, and frame keeps the
        // number of the frame that crashed.
        if (nes.cpu->crash) break;
        if (draw) _pictureFrame = frame;
        for (const auto& [k, file] : _options.saveStates)
            if (k == frame) saveState(file);
        for (auto [it, end] = pngs.equal_range(frame); it != end; ++it) {
            // The frame number is compared so that an older picture is not written under this
            // frame's file name.
            if (_picture == nullptr || _pictureFrame != frame)
                throw UsageError("no picture of frame " + std::to_string(frame));
            try {
                Picture::writePng(it->second, *_picture);
            } catch (const std::runtime_error& e) {
                throw UsageError(e.what());
            }
        }
        if (cartRam) {
            result = testRom->poll(nes, frame);
            if (result) break;
        }
    }
    if (trace.is_open()) {
        // The callback holds a reference to the local trace stream, so it is detached before that
        // stream goes out of scope.
        nes.cpu->onInstruction = nullptr;
        trace.flush();
        if (!trace) throw UsageError("cannot write " + *_options.tracePath);
    }
    // After a full loop frame is last + 1; after a break it is the frame that ended the run. With
    // last 60, a full run gives min(61, 60) = 60 and a break at 45 gives 45.
    const int64_t framesRun = std::min(frame, last);
    // A test result or a crash can end the run before a frame that --png names.
    for (const auto& [k, file] : _options.pngs)
        if (k > framesRun || (k == framesRun && nes.cpu->crash))
            _err << "nesrun: " << file << " not written: the run ended at frame " << framesRun
                 << ", before frame " << k << " was drawn\n";

    if (_options.bench) {
        const double seconds = std::chrono::duration<double>(emulated).count();
        char line[96];
        // 600 frames in 2 seconds print fps=300.0 ms_per_frame=3.3333; the conditions avoid a
        // division by zero.
        std::snprintf(line, sizeof line, "fps=%.1f ms_per_frame=%.4f",
                      seconds > 0 ? framesRun / seconds : 0.0,
                      framesRun > 0 ? seconds * 1000.0 / framesRun : 0.0);
        _out << line << "\n";
    }
    if (_options.hash && _picture != nullptr && !nes.cpu->crash) {
        _out << Fnv1a::text(Picture::hash(*_picture)) << "\n";
        _out << "audio " << Fnv1a::text(_audio->hash()) << "\n";
    }
    if (_options.wavPath) {
        try {
            // Done before the crash and test checks below, so the header is completed on those
            // exits too.
            _audio->closeWav();
        } catch (const std::runtime_error& e) {
            throw UsageError(e.what());
        }
    }

    if (!testRom) {
        if (nes.cpu->crash) {
            _err << "nesrun: frame " << frame << ": " << _status << "\n";
            return EXIT_CRASHED;
        }
        return EXIT_OK;
    }

    // Test ROMs: the text and the code on stdout, the reason for a failure on stderr.
    TestRom::Result r = result ? *result : testRom->finalResult(nes);
    if (!r.text.empty()) _out << r.text << (r.text.back() == '\n' ? "" : "\n");
    // For a test ROM a crash counts as a failed test, hence EXIT_FAILED here and not EXIT_CRASHED.
    if (nes.cpu->crash) {
        _err << "nesrun: test ROM stopped at frame " << frame << ": " << _status << "\n";
        return EXIT_FAILED;
    }
    if (cartRam && !result) {
        if (!TestRom::hasSignature(nes)) {
            _err << "nesrun: no test result after " << last
                 << " frames: the ROM never wrote the signature DE B0 61 at $6001\n";
        } else {
            // std::hex stays in force on the stream, so std::dec is set back before anything else
            // is printed. A status byte of 128 shows as $80.
            _err << "nesrun: no test result after " << last << " frames (status $" << std::hex
                 << static_cast<int>(nes.cpu->mem[0x6000]) << std::dec
                 << "); raise --max-frames to wait longer\n";
        }
        return EXIT_FAILED;
    }
    if (_options.screenText && r.code < 0) {
        _err << "nesrun: neither PASSED nor FAIL in name table 0 after " << last << " frames\n";
        return EXIT_FAILED;
    }
    _out << "result: code " << r.code << (r.passed ? " (passed)" : " (failed)") << " after " << framesRun
         << " frames\n";
    if (!r.passed) {
        _err << "nesrun: test ROM failed with code " << r.code << "\n";
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

// Help returns before any file is touched. Otherwise the machine is loaded, then the snapshot is
// restored into it, then one kind of run is chosen; a UsageError from any of these steps becomes a
// message and EXIT_BAD_INPUT.
int Nesrun::run() {
    if (_options.help) {
        _out << NesrunOptions::helpText();
        return EXIT_OK;
    }
    if (_options.verbose) Log::SetSink([this](const std::string& s) { _err << s << '\n'; });
    try {
        load();
        if (_options.loadState) loadState(*_options.loadState);
        int status;
        if (_options.frames || _options.testRom || _options.bench) {
            status = runFrames();
        } else if (_options.steps) {
            status = runSteps();
        } else {
            describe();
            status = EXIT_OK;
        }
        // The sink captures this object, so it is removed here and in the handler below before run
        // returns.
        Log::SetSink(nullptr);
        return status;
    } catch (const UsageError& e) {
        Log::SetSink(nullptr);
        _err << "nesrun: " << e.what() << "\n";
        return EXIT_BAD_INPUT;
    }
}

} // namespace octopad
