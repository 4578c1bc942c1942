// The headless runner.
#include "tools/nesrun/Nesrun.h"

#include "emulator/MyLog.h"
#include "emulator/NES.h"
#include "tools/nesrun/Tracer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sys/stat.h>

namespace octopad {

Nesrun::Nesrun(NesrunOptions aOptions, std::ostream& aOut, std::ostream& aErr)
    : _options(std::move(aOptions)), _out(aOut), _err(aErr) {}

Nesrun::~Nesrun() = default;

std::vector<uint8_t> Nesrun::readFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw UsageError("cannot read " + path + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw UsageError("cannot read " + path + ": it is a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UsageError("cannot read " + path + ": " + std::strerror(errno));
    std::vector<uint8_t> data;
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        data.insert(data.end(), buf, buf + in.gcount());
        if (data.size() > MAX_ROM_FILE) throw UsageError(path + ": too large to be an iNES image");
    }
    if (in.bad()) throw UsageError("cannot read " + path + ": read error");
    return data;
}

void Nesrun::load() {
    auto bytes = std::make_shared<std::vector<uint8_t>>(readFile(_options.romPath));
    // The ROM's folder is the resource store and its file name the game's name, so snapshots
    // name a plain resource (a snapshot of another game in that folder loads it from there).
    const std::filesystem::path romFile(_options.romPath);
    const std::string gameName = romFile.filename().string();
    const std::filesystem::path folder = romFile.parent_path();
    auto opts = std::make_shared<OPTS>();
    opts->onStatusUpdate = [this](const std::string& s) { _status = s; };
    opts->loadRom = [bytes, gameName, folder](const std::string& name) -> std::optional<std::vector<uint8_t>> {
        if (name == gameName) return *bytes;
        if (!NES::isPlainGameName(name)) return std::nullopt;
        try {
            return readFile((folder / name).string());
        } catch (const UsageError&) {
            return std::nullopt;
        }
    };
    _nes = std::make_unique<NES>(opts);
    try {
        _nes->loadROM(gameName);
    } catch (const std::exception& e) {
        throw UsageError(_options.romPath + ": " + e.what());
    }
    if (_nes->rom->missingBytes > 0)
        _err << "nesrun: warning: " << _options.romPath << " is " << _nes->rom->missingBytes
             << " bytes shorter than its header announces; the missing bytes read 0\n";
}

void Nesrun::describe() {
    const ROM& rom = *_nes->rom;
    _out << _options.romPath << ": mapper " << rom.mapperType << " (" << rom.getMapperName() << "), "
         << rom.romCount << " x 16 KB PRG, " << rom.vromCount << " x 4 KB CHR"
         << (rom.vromCount == 0 ? " (pattern RAM)" : "") << ", mirroring " << rom.getMirroringType()
         << (rom.batteryRam ? ", battery" : "") << (rom.trainer ? ", trainer" : "") << "\n";
}

int Nesrun::runSteps() {
    CPU& cpu = *_nes->cpu;
    uint64_t cycles = 0;
    if (_options.startPc) {
        // Automation start: no reset entry, the state the reset sequence would leave.
        cpu.irqRequested = false;
        cpu.irqLines = 0;
        cpu.REG_PC = (*_options.startPc - 1) & 0xFFFF;
        cpu.REG_SP = 0x1FD;
        cpu.REG_ACC = cpu.REG_X = cpu.REG_Y = 0;
        cpu.setStatus(0x24);
        cycles = CPU::INTERRUPT_CYCLES;
    }
    std::ofstream trace;
    if (_options.tracePath) {
        trace.open(*_options.tracePath, std::ios::binary | std::ios::trunc);
        if (!trace) throw UsageError("cannot write " + *_options.tracePath + ": " + std::strerror(errno));
    }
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

int Nesrun::run() {
    if (_options.help) {
        _out << NesrunOptions::helpText();
        return EXIT_OK;
    }
    if (_options.verbose) MyLog::setSink([this](const std::string& s) { _err << s << '\n'; });
    try {
        load();
        if (!_options.steps) {
            describe();
            return EXIT_OK;
        }
        int status = runSteps();
        MyLog::setSink(nullptr);
        return status;
    } catch (const UsageError& e) {
        MyLog::setSink(nullptr);
        _err << "nesrun: " << e.what() << "\n";
        return EXIT_BAD_INPUT;
    }
}

} // namespace octopad
