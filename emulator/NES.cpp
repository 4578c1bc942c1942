// The machine object: construction, all-or-nothing game loading, reset and input.
#include "emulator/NES.h"

#include "common/CompressUtils.h"
#include "common/Log.h"
#include "emulator/snapshot/RecordCodec.h"

#include <algorithm>

namespace octopad {

NES::NES(std::shared_ptr<Options> otherOpts) : ui(*otherOpts), opts(std::move(otherOpts)) {
    opts->validate();
    frameTime = static_cast<float>(1000 / opts->preferredFrameRate);
    cpu = std::make_unique<Cpu>(*this);
    ppu = std::make_unique<Ppu>(*this);
    apu = std::make_unique<Apu>(*this);
    lastFpsTime = std::chrono::steady_clock::now();
    ui.status("Ready to load a ROM.");
}

NES::~NES() = default;

void NES::loadROM(const std::string& aRomId) {
    // 1. Everything that can fail works on locals.
    const bool newName = !_romId || *_romId != aRomId;
    std::optional<std::vector<uint8_t>> data;
    if (newName && opts->loadRom) data = opts->loadRom(aRomId);
    const std::optional<std::vector<uint8_t>>& bytes = newName ? data : romData;

    const int32_t savedCounter = tileIdCounter;
    auto newRom = std::make_unique<Cartridge>(*this);
    std::unique_ptr<Mapper> newMmap;
    try {
        newRom->load(bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>());
        newMmap = newRom->createMapper();
        newMmap->checkROM(*newRom);
    } catch (...) {
        tileIdCounter = savedCounter; // the running game's tile numbering goes on
        throw;
    }

    // 2. Commit. The old image stays alive until the PPU no longer refers to its tiles.
    if (newName) {
        _romId = aRomId;
        romData = std::move(data);
    }
    std::unique_ptr<Cartridge> oldRom = std::move(rom);
    std::unique_ptr<Mapper> oldMmap = std::move(mapper);
    rom = std::move(newRom);
    mapper = std::move(newMmap);
    startImage();
}

void NES::startImage() {
    powerUp(false);
    // A trainer is loaded into cartridge RAM once, when the game is loaded.
    if (rom->trainer && !rom->trainerData.empty())
        std::copy(rom->trainerData.begin(), rom->trainerData.end(), cpu->mem.begin() + 0x7000);
}

void NES::reloadROM(bool aForce) {
    if (!_romId) return;
    std::string name = *_romId;
    if (aForce) {
        // Read the image again; the cached bytes are kept should the new read fail.
        std::optional<std::string> keep = std::move(_romId);
        _romId.reset();
        try {
            loadROM(name);
        } catch (...) {
            _romId = std::move(keep);
            throw;
        }
        return;
    }
    loadROM(name);
}

void NES::resetComponents() {
    if (mapper) mapper->reset();
    cpu->reset();
    ppu->reset();
    apu->reset();
    lastFpsTime = std::chrono::steady_clock::now();
    fpsFrameCount = 0;
}

void NES::powerUp(bool keepCartRam) {
    std::vector<int32_t> cartRam;
    if (keepCartRam) cartRam.assign(cpu->mem.begin() + 0x6000, cpu->mem.begin() + 0x8000);
    resetComponents();
    if (keepCartRam) std::copy(cartRam.begin(), cartRam.end(), cpu->mem.begin() + 0x6000);
    if (mapper) {
        mapper->loadROM();
        ppu->setMirroring(rom->getMirroringType());
    }
}

void NES::reset() {
    powerUp(true);
}

void NES::buttonDown(int32_t controller, int32_t button) {
    if (controller < 0 || controller >= static_cast<int32_t>(controllers.size())) return;
    controllers[controller].buttonDown(button);
}

void NES::buttonUp(int32_t controller, int32_t button) {
    if (controller < 0 || controller >= static_cast<int32_t>(controllers.size())) return;
    controllers[controller].buttonUp(button);
}

void NES::releaseAllButtons(int32_t controller) {
    if (controller < 0 || controller >= static_cast<int32_t>(controllers.size())) return;
    controllers[controller].releaseAll();
}

void NES::zapperMove(int32_t x, int32_t y) {
    if (!mapper) return;
    mapper->zapperX = x;
    mapper->zapperY = y;
}

void NES::zapperFireDown() {
    if (mapper) mapper->zapperFired = true;
}

void NES::zapperFireUp() {
    if (mapper) mapper->zapperFired = false;
}

int32_t NES::getFPS() {
    auto now = std::chrono::steady_clock::now();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - lastFpsTime).count();
    if (seconds <= 0) return 0; // keep measuring until a whole second has passed
    int32_t fps = static_cast<int32_t>(fpsFrameCount / seconds);
    fpsFrameCount = 0;
    lastFpsTime = now;
    return fps;
}

void NES::frame(bool aIsSkip) {
    if (!mapper || !rom || cpu->crash) return;
    Cpu& c = *cpu;
    Ppu& p = *ppu;
    Apu& a = *apu;
    const bool sound = opts->emulateSound; // read once: it holds for the whole frame
    p.beginFrame(aIsSkip);
    for (;;) {
        int32_t cycles;
        if (c.cyclesToHalt <= 0) {
            c.cyclesToHalt = 0;
            cycles = c.emulate();
            // An invalid opcode ends the frame (the CPU has sent its status text once).
            if (c.crash) {
                if (sound) a.endFrame();
                return;
            }
        } else if (c.cyclesToHalt > 8) {
            // Halted time (sprite DMA) passes in chunks of 8 CPU cycles.
            cycles = 8;
            c.cyclesToHalt -= 8;
        } else {
            cycles = c.cyclesToHalt;
            c.cyclesToHalt = 0;
        }
        // The APU takes the whole step's cycles before the PPU dots of the same cycles.
        if (sound) a.clockFrameCounter(cycles);
        if (p.advance(cycles * 3, aIsSkip)) {
            if (sound) a.endFrame();
            for (Joypad& pad : controllers)
                pad.endFrame(); // taps the game has now read may be let go
            ++fpsFrameCount;
            return;
        }
    }
}

void NES::setFramerate(int32_t rate) {
    opts->setPreferredFrameRate(rate);
    frameTime = static_cast<float>(1000 / rate);
}

// --- Machine snapshot ---------------------------------------------------------------------
//
// Record: _romId (string), then the mapper (always 01 02 03 04), CPU, APU and PPU records (each a
// serializable), then one optional trailing record that older files lack:
//   int32 mapper number, byte array of the board's registers (Mapper::writeRegisters), byte array
//   of the sound unit's state that its record leaves out (Apu::writeHiddenState).
// Without it the board keeps the registers that loading the image gave, and the sound unit
// what its record gives.

struct NES::SnapshotParts {
    // The spans point into the inflated snapshot record, which outlives them.
    std::string name;
    std::span<const uint8_t> mapper, cpu, apu, ppu;
    bool hasTrailer = false;
    int32_t mapperType = 0;
    std::span<const uint8_t> registers;
    bool hasSound = false; // the sound unit's hidden state (Mapper registers come first)
    std::span<const uint8_t> sound;
};

bool NES::isPlainGameName(const std::string& aName) {
    if (aName.empty() || aName.size() > MAX_GAME_NAME) return false;
    if (aName.find("..") != std::string::npos) return false;
    for (unsigned char c : aName)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

std::optional<std::vector<uint8_t>> NES::ToBytes() {
    if (!_romId || !mapper || !rom) return std::nullopt;
    try {
        RecordWriter w;
        RecordCodec::Write(w, *_romId);
        RecordCodec::Write(w, *mapper);
        RecordCodec::Write(w, *cpu);
        RecordCodec::Write(w, *apu);
        RecordCodec::Write(w, *ppu);
        RecordWriter trailer;
        RecordCodec::Write(trailer, rom->mapperType);
        RecordWriter registers;
        mapper->writeRegisters(registers);
        RecordCodec::Write(trailer, std::span<const uint8_t>(registers.bytes()));
        RecordWriter sound;
        apu->writeHiddenState(sound);
        RecordCodec::Write(trailer, std::span<const uint8_t>(sound.bytes()));
        RecordCodec::Write(w, std::span<const uint8_t>(trailer.bytes()));
        // A failed compression gives none: uncompressed bytes would not load again.
        return CompressUtils::Compress(w.bytes());
    } catch (const std::exception& e) {
        Log::WriteException("EMU", e);
        return std::nullopt;
    }
}

bool NES::decodeSnapshot(std::span<const uint8_t> aRecord, SnapshotParts& aParts) {
    RecordReader r(aRecord);
    aParts.name = RecordCodec::ReadString(r);
    if (!isPlainGameName(aParts.name)) throw RecordError("EMU: snapshot names no plain game resource");
    aParts.mapper = RecordCodec::ReadByteSpan(r);
    aParts.cpu = RecordCodec::ReadByteSpan(r);
    aParts.apu = RecordCodec::ReadByteSpan(r);
    aParts.ppu = RecordCodec::ReadByteSpan(r);
    if (r.atEnd()) return true; // an older snapshot without the board's registers
    std::span<const uint8_t> trailer = RecordCodec::ReadByteSpan(r);
    if (!r.atEnd()) throw RecordError("EMU: snapshot has bytes after its last record");
    RecordReader t(trailer);
    aParts.hasTrailer = true;
    aParts.mapperType = t.readInt32();
    aParts.registers = RecordCodec::ReadByteSpan(t);
    if (!t.atEnd()) {
        aParts.hasSound = true;
        aParts.sound = RecordCodec::ReadByteSpan(t);
    }
    return true;
}

bool NES::restoreParts(const SnapshotParts& aParts, bool aImageLoaded) {
    if (aImageLoaded) {
        // The running game's image, parsed once and never changed: a new mapper on it is what
        // loading it again would give.
        auto newMmap = rom->createMapper();
        newMmap->checkROM(*rom);
        mapper = std::move(newMmap);
        startImage();
    } else {
        loadROM(aParts.name);
    }
    // Tile records are read into the PPU's own tiles, never into the image's shared ones, and
    // relinked by Id afterwards: a restore never changes the image's tiles.
    for (size_t i = 0; i < ppu->ptTile.size(); ++i)
        ppu->ptTile[i] = ppu->ownTiles[i].get();
    if (!mapper->FromBytes(aParts.mapper)) return false;
    if (!cpu->FromBytes(aParts.cpu)) return false;
    if (!apu->FromBytes(aParts.apu)) return false;
    if (!ppu->FromBytes(aParts.ppu)) return false;
    relinkTiles();
    if (aParts.hasTrailer) {
        if (aParts.mapperType != rom->mapperType)
            throw RecordError("EMU: snapshot registers of another board");
        RecordReader r(aParts.registers);
        mapper->readRegisters(r);
        if (!r.atEnd()) throw RecordError("EMU: snapshot board registers too long");
        if (aParts.hasSound) {
            RecordReader sr(aParts.sound);
            apu->readHiddenState(sr);
            if (!sr.atEnd()) throw RecordError("EMU: snapshot sound state too long");
        }
    }
    return true;
}

void NES::relinkTiles() {
    for (PatternTile*& slot : ppu->ptTile) {
        auto it = rom->MAP_TILE.find(slot->Id);
        if (it != rom->MAP_TILE.end()) slot = it->second;
    }
    ppu->relinkRowCache();
}

bool NES::FromBytes(std::span<const uint8_t> aData) {
    if (aData.empty()) return false;
    std::vector<uint8_t> record;
    try {
        record = CompressUtils::Decompress(std::vector<uint8_t>(aData.begin(), aData.end()));
    } catch (const std::exception& e) {
        Log::WriteException("EMU", e);
        return false;
    }
    return FromRecord(record);
}

bool NES::FromRecord(std::span<const uint8_t> aRecord) {
    SnapshotParts parts;
    try {
        decodeSnapshot(aRecord, parts);
    } catch (const std::exception& e) {
        Log::WriteException("EMU", e);
        return false;
    }

    // The running machine's parts are set aside whole, and the snapshot is restored into new
    // ones built for this machine (in the constructor's order: the sound unit holds the CPU).
    // Any refusal puts the old parts back as they were; nothing of them was touched. Restoring
    // runs no instruction, so no callback of the front end is called on the way.
    struct Kept {
        std::unique_ptr<Cpu> cpu;
        std::unique_ptr<Ppu> ppu;
        std::unique_ptr<Apu> apu;
        std::unique_ptr<Mapper> mapper;
        std::unique_ptr<Cartridge> rom;
        std::optional<std::string> romId;
        std::optional<std::vector<uint8_t>> romData; // only when the snapshot names another game
        std::chrono::steady_clock::time_point lastFpsTime;
        int32_t fpsFrameCount;
        int32_t tileCounter;
    } kept{std::move(cpu), std::move(ppu), std::move(apu), std::move(mapper), std::move(rom),
           _romId,         std::nullopt,   lastFpsTime,    fpsFrameCount,     tileIdCounter};
    // A snapshot of the running game goes onto its image as it is (the restore only reads it);
    // another game's image is loaded, and the cached bytes of the running one kept.
    const bool sameImage = kept.rom && _romId && *_romId == parts.name;
    if (sameImage)
        rom = std::move(kept.rom);
    else
        kept.romData = std::move(romData);
    try {
        cpu = std::make_unique<Cpu>(*this);
        ppu = std::make_unique<Ppu>(*this);
        apu = std::make_unique<Apu>(*this);
        if (restoreParts(parts, sameImage)) {
            // Loading the image again would have numbered its tiles from 0 again, leaving the
            // count where the running game had it; the new PPU's own tiles took their Ids from
            // the record.
            if (sameImage) tileIdCounter = kept.tileCounter;
            return true;
        }
    } catch (const std::exception& e) {
        Log::WriteException("EMU", e);
    }
    // Refused: the new parts go first (they may refer to the new image), then the old come back.
    apu.reset();
    ppu.reset();
    cpu.reset();
    mapper.reset();
    if (sameImage)
        kept.rom = std::move(rom);
    else
        rom.reset();
    cpu = std::move(kept.cpu);
    ppu = std::move(kept.ppu);
    apu = std::move(kept.apu);
    mapper = std::move(kept.mapper);
    rom = std::move(kept.rom);
    _romId = std::move(kept.romId);
    if (kept.romData) romData = std::move(kept.romData);
    lastFpsTime = kept.lastFpsTime;
    fpsFrameCount = kept.fpsFrameCount;
    tileIdCounter = kept.tileCounter;
    return false;
}

std::vector<uint8_t> NES::getBatteryRam() const {
    if (!rom || !rom->batteryRam) return {};
    std::vector<uint8_t> ram(BATTERY_RAM_SIZE);
    for (size_t i = 0; i < BATTERY_RAM_SIZE; ++i)
        ram[i] = static_cast<uint8_t>(cpu->mem[0x6000 + i] & 0xFF);
    return ram;
}

bool NES::setBatteryRam(std::span<const uint8_t> aData) {
    if (!rom || !rom->batteryRam || aData.size() != BATTERY_RAM_SIZE) return false;
    std::copy(aData.begin(), aData.end(), cpu->mem.begin() + 0x6000);
    return true;
}

} // namespace octopad
