// The machine object: construction, all-or-nothing game loading, reset and input.
#include "emulator/NES.h"

#include "common/CompressUtils.h"
#include "common/Crc32.h"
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
    apuCycle = ppuDots = ppuEventCycle = ppuEventDot = 0;
    lastFpsTime = std::chrono::steady_clock::now();
    fpsFrameCount = 0;
}

void NES::powerUp(bool keepCartRam) {
    std::vector<uint8_t> cartRam;
    if (keepCartRam) cartRam.assign(cpu->mem.begin() + 0x6000, cpu->mem.begin() + 0x8000);
    resetComponents();
    if (keepCartRam) std::copy(cartRam.begin(), cartRam.end(), cpu->mem.begin() + 0x6000);
    if (mapper) {
        mapper->loadROM();
        ppu->setMirroring(rom->getMirroringType());
    }
}

void NES::reset() {
    // The reset button: RAM and cartridge RAM keep their contents, the board its registers; the
    // CPU runs its reset sequence, the picture and sound units reset their registers.
    if (!mapper || !rom) {
        powerUp(true);
        return;
    }
    catchUp();
    cpu->resetButton();
    ppu->resetButton();
    apu->resetButton();
    eventsChanged();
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
    soundOn = opts->emulateSound; // read once: it holds for the whole frame (the mixing only)
    apu->mixPairs = soundOn;
    skipFrame = aIsSkip;
    ppu->beginFrame(aIsSkip);
    frameEnded = false;
    // The units' state may have been set from outside since the last frame (a restore, a tool).
    eventsChanged();
    c.nextEvent = std::min(c.nextEvent, unitEventCycle());
    c.run(frameEnded);
    // The units come up to the end of the frame's last instruction.
    catchUp();
    apu->endFrame();
    if (!c.crash && !replayButtons) {
        for (Joypad& pad : controllers)
            pad.endFrame(); // taps the game has now read may be let go
    }
    if (!c.crash && !quiet) ++fpsFrameCount;
}

void NES::catchUpSound() {
    const int64_t now = cpu->clock;
    if (now > apuCycle) {
        // The cycles before this one are counted, this cycle comes as a call of its own: an
        // event that falls on it is then processed with one cycle, as at the end of a short
        // instruction, and the counted cycles take the unit's quick path for output pairs.
        int64_t n = now - apuCycle - 1;
        apuCycle = now; // before the calls: a fetch the unit asks for counts from here
        while (n > 0) {
            const int32_t k = static_cast<int32_t>(std::min<int64_t>(n, 1 << 30));
            apu->clockFrameCounter(k);
            n -= k;
        }
        apu->clockFrameCounter(1);
    }
}

void NES::catchUpPicture() {
    // Nothing to run: the next event is as the last catch-up or register write left it.
    const int64_t target = 3 * cpu->clock;
    if (ppuDots >= target) return;
    Ppu& p = *ppu;
    // Stretches between events in one call each; the next event is looked up again only once
    // the unit ran a dot of its own (an event, a line's end, which may plan new ones).
    const uint64_t runsBefore = p.eventDotsRun;
    while (ppuDots < target) {
        const int32_t n = static_cast<int32_t>(std::min(target, ppuEventDot) - ppuDots);
        if (p.advance(n, skipFrame)) frameEnded = true;
        ppuDots += n;
        if (ppuDots >= ppuEventDot && ppuDots < target) ppuEventDot = ppuDots + p.dotsToEvent();
    }
    if (p.eventDotsRun != runsBefore || ppuDots >= ppuEventDot) eventsChanged();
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
//   of the sound unit's state that its record leaves out (Apu::writeHiddenState), then (newer
//   files) byte arrays of the CPU's bus state (Cpu::writeBusState) and of the units' lag behind
//   the CPU (writeCatchUpState), each opening with its version byte, then (newer files) the
//   byte array of the sound unit's exact timing (Apu::writeTimingState, versioned too), a byte
//   array of the picture unit's dot-exact timing (Ppu::writeTimingState, versioned) and the
//   CRC-32 of the whole record before it as the last 4 bytes (little-endian uint32).
// Any state added later goes between the units' lag and the checksum (one versioned byte array
// per part): a record whose trailer goes on after the units' lag ends with its checksum, and a
// record without it is an older file.
// Earlier readers ignore everything after the sound state, so they still read newer files.
// Without the trailing record the board keeps the registers that loading the image gave, and the sound unit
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
    bool hasBus = false; // the CPU's bus state and the units' lag (after the sound state)
    std::span<const uint8_t> bus, catchUp;
    bool hasChecksum = false;       // checked against the record in decodeSnapshot
    std::span<const uint8_t> later; // between the units' lag and the checksum
    bool hasSoundTiming = false;    // the sound unit's exact timing (the first array of `later`)
    std::span<const uint8_t> soundTiming;
    bool hasPictureTiming = false; // the picture unit's dot-exact timing (the second array)
    std::span<const uint8_t> pictureTiming;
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
        // The cycle-by-cycle bus, one versioned byte array per part: the CPU's, then how far the
        // units lag behind it (earlier readers ignore everything after the sound state).
        RecordWriter bus;
        cpu->writeBusState(bus);
        RecordCodec::Write(trailer, std::span<const uint8_t>(bus.bytes()));
        RecordWriter lag;
        writeCatchUpState(lag);
        RecordCodec::Write(trailer, std::span<const uint8_t>(lag.bytes()));
        RecordWriter timing;
        apu->writeTimingState(timing);
        RecordCodec::Write(trailer, std::span<const uint8_t>(timing.bytes()));
        RecordWriter picture;
        ppu->writeTimingState(picture);
        RecordCodec::Write(trailer, std::span<const uint8_t>(picture.bytes()));
        trailer.writeUInt32(0); // the checksum, sealed below: the trailer ends the record
        RecordCodec::Write(w, std::span<const uint8_t>(trailer.bytes()));
        std::vector<uint8_t> record = w.take();
        SealRecord(record);
        // A failed compression gives none: uncompressed bytes would not load again.
        return CompressUtils::Compress(record);
    } catch (const std::exception& e) {
        Log::WriteException("EMU", e);
        return std::nullopt;
    }
}

void NES::SealRecord(std::vector<uint8_t>& aRecord) {
    if (aRecord.size() < SNAPSHOT_CHECKSUM_BYTES) return;
    const size_t body = aRecord.size() - SNAPSHOT_CHECKSUM_BYTES;
    RecordWriter::putUInt32(aRecord.data() + body, Crc32::Of(std::span<const uint8_t>(aRecord).first(body)));
}

bool NES::IsIntactRecord(std::span<const uint8_t> aRecord) {
    SnapshotParts parts;
    try {
        return decodeSnapshot(aRecord, parts);
    } catch (const std::exception&) {
        return false;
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
    if (aParts.hasSound && !t.atEnd()) {
        aParts.hasBus = true;
        aParts.bus = RecordCodec::ReadByteSpan(t);
        aParts.catchUp = RecordCodec::ReadByteSpan(t);
        if (!t.atEnd()) {
            // The checksum: the last 4 bytes of the trailer, which ends the record. What lies
            // between the units' lag and the checksum is state of later versions: the sound
            // unit's exact timing first; this version ignores anything after it.
            if (t.remaining() < SNAPSHOT_CHECKSUM_BYTES)
                throw RecordError("EMU: snapshot has bytes after the bus state");
            aParts.later = t.readBytes(t.remaining() - SNAPSHOT_CHECKSUM_BYTES);
            const size_t body = aRecord.size() - SNAPSHOT_CHECKSUM_BYTES;
            const uint8_t* stored = aRecord.data() + body;
            const uint32_t expected =
                static_cast<uint32_t>(stored[0]) | static_cast<uint32_t>(stored[1]) << 8 |
                static_cast<uint32_t>(stored[2]) << 16 | static_cast<uint32_t>(stored[3]) << 24;
            if (Crc32::Of(aRecord.first(body)) != expected)
                throw RecordError("EMU: snapshot checksum does not match its record");
            aParts.hasChecksum = true;
            if (!aParts.later.empty()) {
                RecordReader lr(aParts.later);
                aParts.soundTiming = RecordCodec::ReadByteSpan(lr);
                aParts.hasSoundTiming = true;
                // Then the picture unit's; anything after it is of later versions.
                if (!lr.atEnd()) {
                    aParts.pictureTiming = RecordCodec::ReadByteSpan(lr);
                    aParts.hasPictureTiming = true;
                }
            }
        }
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
    mapper->findRomPages();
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
    // Without the bus state (an earlier snapshot, taken between whole instructions) the bus
    // starts at cycle 0 with every unit caught up.
    apuCycle = ppuDots = ppuEventCycle = ppuEventDot = 0;
    if (aParts.hasBus) {
        RecordReader br(aParts.bus);
        cpu->readBusState(br);
        if (!br.atEnd()) throw RecordError("EMU: snapshot CPU bus state too long");
        RecordReader cr(aParts.catchUp);
        readCatchUpState(cr);
        if (!cr.atEnd()) throw RecordError("EMU: snapshot catch-up state too long");
    }
    if (aParts.hasSoundTiming) {
        RecordReader tr(aParts.soundTiming);
        apu->readTimingState(tr);
        if (!tr.atEnd()) throw RecordError("EMU: snapshot sound timing state too long");
    }
    if (aParts.hasPictureTiming) {
        RecordReader pr(aParts.pictureTiming);
        ppu->readTimingState(pr);
        if (!pr.atEnd()) throw RecordError("EMU: snapshot picture timing state too long");
    }
    // The DMC's wish for a byte and the CPU's DMA request go together; an earlier snapshot has
    // neither (its next byte is asked for when the shifter runs out).
    if (apu->dmc.fetchPending != cpu->dmcDmaPending)
        throw RecordError("EMU: snapshot DMC fetch and CPU DMA state disagree");
    // The line's planned events (A12 rises, the overflow flag) are made again from the state.
    ppu->replanLine();
    eventsChanged();
    return true;
}

void NES::writeCatchUpState(RecordWriter& w) const {
    w.writeByte(1); // version
    RecordCodec::Write(w, static_cast<int32_t>(cpu->clock - apuCycle));
    RecordCodec::Write(w, static_cast<int32_t>(3 * cpu->clock - ppuDots));
}

void NES::readCatchUpState(RecordReader& r) {
    if (r.readByte() != 1) throw RecordError("EMU: snapshot catch-up state of an unknown version");
    int32_t apuLag = 0, ppuLag = 0;
    RecordCodec::Read(r, apuLag);
    RecordCodec::Read(r, ppuLag);
    // The units lag by at most what runs between two catch-ups: a frame's cycles.
    if (apuLag < 0 || apuLag > MAX_UNIT_LAG || ppuLag < 0 || ppuLag > 3 * MAX_UNIT_LAG ||
        apuLag > cpu->clock || ppuLag > 3 * cpu->clock)
        throw RecordError("EMU: snapshot catch-up state out of range");
    apuCycle = cpu->clock - apuLag;
    ppuDots = 3 * cpu->clock - ppuLag;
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
        int64_t apuCycle, ppuDots, ppuEventCycle, ppuEventDot;
    } kept{std::move(cpu), std::move(ppu), std::move(apu), std::move(mapper), std::move(rom),
           _romId,         std::nullopt,   lastFpsTime,    fpsFrameCount,     tileIdCounter,
           apuCycle,       ppuDots,        ppuEventCycle,  ppuEventDot};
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
    apuCycle = kept.apuCycle;
    ppuDots = kept.ppuDots;
    ppuEventCycle = kept.ppuEventCycle;
    ppuEventDot = kept.ppuEventDot;
    return false;
}

std::vector<uint8_t> NES::getBatteryRam() const {
    if (!rom || !rom->batteryRam) return {};
    std::vector<uint8_t> ram(BATTERY_RAM_SIZE);
    for (size_t i = 0; i < BATTERY_RAM_SIZE; ++i)
        ram[i] = cpu->mem[0x6000 + i];
    return ram;
}

bool NES::setBatteryRam(std::span<const uint8_t> aData) {
    if (!rom || !rom->batteryRam || aData.size() != BATTERY_RAM_SIZE) return false;
    std::copy(aData.begin(), aData.end(), cpu->mem.begin() + 0x6000);
    return true;
}

} // namespace octopad
