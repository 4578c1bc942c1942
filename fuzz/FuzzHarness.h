// Bodies of the fuzz targets, shared by the libFuzzer entry points (fuzz/*Fuzzer.cpp) and the
// regression test that replays every input kept under fuzz/regressions/.
#pragma once

#include "common/CompressUtils.h"
#include "emulator/NES.h"
#include "emulator/snapshot/RecordCodec.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace octopad::fuzz {

// The iNES loader on arbitrary bytes; a loaded image then runs a few thousand instructions,
// is reset, and is loaded again from its cached bytes.
inline void romLoader(const uint8_t* data, size_t size) {
    // One machine for every input: each load also replaces (or, when refused, must leave
    // untouched) the game the previous input left running.
    static auto bytes = std::make_shared<std::vector<uint8_t>>();
    static auto opts = [] {
        auto o = std::make_shared<Options>();
        o->loadRom = [](const std::string&) -> std::optional<std::vector<uint8_t>> { return *bytes; };
        return o;
    }();
    static NES nes(opts);
    bytes->assign(data, data + size);
    // Bank counts far beyond the data only allocate zeros; keep them near the data's size so
    // the fuzzer spends its time on parsing rather than on clearing memory. NES 2.0 sizes
    // (byte 9) stay only where the loader refuses them unread, or as an exponent form of a
    // size near the data's.
    if (bytes->size() >= 16) {
        std::vector<uint8_t>& b = *bytes;
        const bool nes20 = (b[7] & 0x0C) == 0x08;
        const int dataBits = std::bit_width(size) + 1;
        for (int section = 0; section < 2; ++section) {
            uint8_t& count = b[4 + section];
            const int shift = section * 4;
            const int nibble = nes20 ? (b[9] >> shift) & 0x0F : 0;
            const int64_t unit = section == 0 ? 16384 : 8192;
            if (nibble == 0x0F) {
                const int exponent = count >> 2;
                if (exponent <= 24)
                    count = static_cast<uint8_t>((std::min(exponent, dataBits) << 2) | (count & 3));
                continue;
            }
            if (nibble != 0 && ((nibble << 8) | count) * unit <= Cartridge::MAX_SECTION_SIZE)
                b[9] = static_cast<uint8_t>(b[9] & ~(0x0F << shift));
            const bool refused = nes20 && ((b[9] >> shift) & 0x0F) != 0; // beyond 16 MiB
            if (!refused) count = static_cast<uint8_t>(std::min<size_t>(count, size / unit + 2));
        }
    }
    const std::string name = "fuzz" + std::to_string(size % 2); // alternate: new name, cached name
    try {
        nes.loadROM(name);
    } catch (const std::exception&) {
        // A refused image must leave the previous game runnable.
        if (!nes.mapper) return;
    }
    for (int i = 0; i < 3000 && !nes.cpu->crash; ++i)
        nes.cpu->emulate();
    nes.reset();
    for (int i = 0; i < 300 && !nes.cpu->crash; ++i)
        nes.cpu->emulate();
}

// The snapshot stream reader: component records and a scripted sequence of value reads, each
// on the same arbitrary bytes.
inline void streamReader(const uint8_t* data, size_t size) {
    std::span<const uint8_t> in(data, size);
    static NES nes(std::make_shared<Options>());
    (void)nes.cpu->FromBytes(in);
    PatternTile tile;
    (void)tile.FromBytes(in);

    // A scripted sequence: each read is chosen by one byte of the data itself.
    RecordReader r(in);
    try {
        std::array<int32_t, 3> ints{};
        std::array<uint32_t, 2> uints{};
        std::array<uint16_t, 2> ushorts{};
        std::array<bool, 4> bools{};
        std::vector<std::vector<int32_t>> twoD(2, std::vector<int32_t>(2));
        std::vector<std::unique_ptr<PatternTile>> tiles(2);
        std::vector<std::vector<std::unique_ptr<PatternTile>>> tiles2D(2);
        for (auto& row : tiles2D)
            row.resize(1);
        for (int step = 0; step < 16 && !r.atEnd(); ++step) {
            switch (r.readByte() % 11) {
            case 0: (void)RecordCodec::ReadString(r); break;
            case 1: (void)RecordCodec::ReadByteArray(r); break;
            case 2: RecordCodec::Read(r, std::span<int32_t>(ints)); break;
            case 3: RecordCodec::Read(r, std::span<uint32_t>(uints)); break;
            case 4: RecordCodec::Read(r, std::span<uint16_t>(ushorts)); break;
            case 5: RecordCodec::Read(r, std::span<bool>(bools)); break;
            case 6: RecordCodec::Read(r, twoD); break;
            case 7: (void)RecordCodec::ReadArray(r, std::span(tiles)); break;
            case 8: RecordCodec::Read2DArray(r, tiles2D); break;
            case 9: (void)RecordCodec::Read(r, tile); break;
            default: (void)RecordCodec::ReadInt32(r); break;
            }
        }
    } catch (const RecordError&) {
        // the validation failure: the expected outcome for damaged data
    }
}

// Images for the snapshot targets, one for each board the machine supports ("board<N>.nes",
// N the mapper number), made here: four 16 KiB program banks holding in every 8 KiB page the
// same program at offset 0 (run from $C000, so it survives any bank switch) and the vectors,
// pattern ROM (or pattern RAM for the boards that have it). The program turns on the picture,
// the interrupt and four sound channels, then loops writing a counter to the sound registers,
// the video address and data ports and the board's registers.
inline const std::vector<int32_t>& boardNumbers() {
    static const std::vector<int32_t> numbers = [] {
        std::vector<int32_t> n;
        for (const auto& [number, factory] : Cartridge::Mappers())
            n.push_back(number);
        return n;
    }();
    return numbers;
}

inline std::vector<uint8_t> boardImage(int32_t mapper) {
    const bool patternRam = mapper == 2 || mapper == 7 || mapper == 34;
    const uint8_t chr8 = patternRam ? 0 : 2;
    std::vector<uint8_t> img = {'N',
                                'E',
                                'S',
                                0x1A,
                                4,
                                chr8,
                                static_cast<uint8_t>((mapper & 0x0F) << 4),
                                static_cast<uint8_t>(mapper & 0xF0),
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0};
    std::vector<uint8_t> code;
    auto put = [&](std::initializer_list<int> bytes) {
        for (int b : bytes)
            code.push_back(static_cast<uint8_t>(b));
    };
    auto store = [&](int address) { put({0x8D, address & 0xFF, address >> 8}); }; // STA address
    put({0xA9, 0x80});                                                            // LDA #$80
    store(0x2000); // the interrupt at vertical blank
    put({0xA9, 0x1E});
    store(0x2001); // the picture on
    put({0xA9, 0x0F});
    store(0x4015); // four channels on
    put({0xA9, 0x9F});
    store(0x4000); // pulse 1 constant volume
    put({0xA9, 0x05});
    store(0x4004); // pulse 2 and noise envelopes
    store(0x400C);
    put({0xA9, 0xFF});
    store(0x4008); // the triangle's linear counter
    const int loop = 0xC000 + static_cast<int>(code.size());
    put({0xE6, 0x10, 0xA5, 0x10}); // INC $10, LDA $10
    for (int address :
         {0x4002, 0x4006, 0x400A, 0x400E, 0x4003, 0x4007, 0x400B, 0x400F, 0x2006, 0x2006, 0x2007})
        store(address);
    put({0x29, 0x07}); // AND #$07: small bank numbers, the MMC3's fixed $C000 page kept
    for (int address : {0x8000, 0x8001, 0xA000, 0xC000, 0xE001, 0x5113, 0x5117})
        store(address);
    put({0x4A}); // LSR A
    store(0xE000);
    put({0x4C, loop & 0xFF, loop >> 8}); // JMP loop
    const int handler = 0xC000 + static_cast<int>(code.size());
    put({0x40}); // RTI: both interrupts return at once
    std::vector<uint8_t> prg(4 * 16384, 0xEA);
    for (size_t page = 0; page < prg.size() / 8192; ++page) {
        uint8_t* p = prg.data() + page * 8192;
        std::copy(code.begin(), code.end(), p);
        const int vectors[] = {handler, 0xC000, handler}; // NMI, reset, IRQ
        for (int v = 0; v < 3; ++v) {
            p[8192 - 6 + 2 * v] = static_cast<uint8_t>(vectors[v] & 0xFF);
            p[8192 - 5 + 2 * v] = static_cast<uint8_t>(vectors[v] >> 8);
        }
    }
    img.insert(img.end(), prg.begin(), prg.end());
    for (int i = 0; i < chr8 * 8192; ++i)
        img.push_back(static_cast<uint8_t>(i * 7 + (i >> 10)));
    return img;
}

// Options whose store holds the board images and the file-level target's own image.
inline std::shared_ptr<Options> boardOptions(std::vector<uint8_t> fuzzImage = {}) {
    auto o = std::make_shared<Options>();
    o->loadRom = [fuzzImage](const std::string& name) -> std::optional<std::vector<uint8_t>> {
        if (name == "fuzz.nes" && !fuzzImage.empty()) return fuzzImage;
        for (int32_t n : boardNumbers())
            if (name == "board" + std::to_string(n) + ".nes") return boardImage(n);
        return std::nullopt;
    };
    return o;
}

// Real snapshot records: each board's game after `frames` frames, from a machine of its own.
inline std::vector<std::vector<uint8_t>> boardRecords(int frames = 30) {
    std::vector<std::vector<uint8_t>> records;
    for (int32_t n : boardNumbers()) {
        NES nes(boardOptions());
        nes.loadROM("board" + std::to_string(n) + ".nes");
        for (int f = 0; f < frames; ++f)
            nes.frame(false);
        records.push_back(CompressUtils::Decompress(*nes.ToBytes()));
    }
    return records;
}

// The machine snapshot restore (NES::FromBytes) on arbitrary bytes. The first byte picks how the
// rest is used: 0 as a compressed snapshot as it stands; 1 as an uncompressed snapshot record
// (compressed here, so the fuzzer works on the record's structure); otherwise as a script of
// damage applied to an honest record of the running game (pairs of a 3-byte offset and a
// value, a final cut), the way files get damaged. A restore either succeeds, after which the
// machine must run, or changes nothing. Every record compressed here must inflate back to
// itself byte for byte (the encoder's round trip on the fuzzer's bytes).
inline void snapshot(const uint8_t* data, size_t size) {
    static auto opts = [] {
        // An MMC1 image whose program is a tight loop of register and bank writes.
        std::vector<uint8_t> img = {'N', 'E', 'S', 0x1A, 4, 2, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        std::vector<uint8_t> prg(4 * 16384, 0xEA);
        const uint8_t loop[] = {0xA9, 0x1E, 0x8D, 0x00, 0x80, 0x4A, 0x8D, 0x00, 0xE0, 0xE6,
                                0x10, 0xA5, 0x10, 0x8D, 0x07, 0x20, 0x4C, 0x00, 0xC0};
        for (int bank = 0; bank < 4; ++bank) {
            std::copy(std::begin(loop), std::end(loop), prg.begin() + bank * 16384 + 0x0000);
            prg[bank * 16384 + 0x3FFC] = 0x00;
            prg[bank * 16384 + 0x3FFD] = 0xC0;
        }
        img.insert(img.end(), prg.begin(), prg.end());
        for (int i = 0; i < 2 * 8192; ++i)
            img.push_back(static_cast<uint8_t>(i * 7));
        return boardOptions(img); // snapshots of the board images restore too
    }();
    static NES nes(opts);
    static std::vector<uint8_t> honest;
    if (honest.empty()) {
        nes.loadROM("fuzz.nes");
        for (int i = 0; i < 5000; ++i)
            nes.cpu->emulate();
        honest = CompressUtils::Decompress(*nes.ToBytes());
    }
    if (size == 0) return;
    std::vector<uint8_t> snapshot;
    const uint8_t mode = data[0];
    if (mode == 0) {
        snapshot.assign(data + 1, data + size);
    } else if (mode == 1) {
        const std::vector<uint8_t> record(data + 1, data + size);
        snapshot = CompressUtils::Compress(record);
        if (CompressUtils::Decompress(snapshot) != record) __builtin_trap();
    } else {
        std::vector<uint8_t> record = honest;
        size_t i = 1;
        for (; i + 4 <= size; i += 4) {
            const size_t offset = (data[i] | (data[i + 1] << 8) | (data[i + 2] << 16)) % record.size();
            record[offset] = data[i + 3];
        }
        if (i < size) record.resize(record.size() - data[i] % 64);
        snapshot = CompressUtils::Compress(record);
        if (CompressUtils::Decompress(snapshot) != record) __builtin_trap();
    }
    const int32_t pcBefore = nes.cpu->REG_PC;
    const std::vector<int32_t> ramBefore(nes.cpu->mem.begin(), nes.cpu->mem.begin() + 0x800);
    if (nes.FromBytes(snapshot)) {
        for (int i = 0; i < 3000 && !nes.cpu->crash; ++i)
            nes.cpu->emulate();
        return;
    }
    // Refused: the running machine is exactly as it was.
    if (nes.cpu->REG_PC != pcBefore || !std::equal(ramBefore.begin(), ramBefore.end(), nes.cpu->mem.begin()))
        __builtin_trap();
}

// The machine snapshot restore on the inflated record itself (NES::FromRecord): every mutation
// reaches the record's structure and values, none is spent on getting past inflate. Seeded
// with real records of every board (boardRecords; scripts/run-fuzzers writes them with
// SnapshotSeeds). The machine keeps running whatever the last accepted record gave it. A
// restore either succeeds, after which the machine runs two frames with sound (so the mixer
// takes the restored values), or changes nothing.
inline void snapshotRecord(const uint8_t* data, size_t size) {
    static NES nes(boardOptions());
    static const bool started = [] {
        nes.loadROM("board1.nes");
        for (int f = 0; f < 5; ++f)
            nes.frame(false);
        return true;
    }();
    (void)started;
    const Cartridge* romBefore = nes.rom.get();
    const int32_t pcBefore = nes.cpu->REG_PC;
    const std::vector<int32_t> ramBefore(nes.cpu->mem.begin(), nes.cpu->mem.begin() + 0x800);
    if (nes.FromRecord(std::span<const uint8_t>(data, size))) {
        nes.frame(false);
        nes.frame(false);
        return;
    }
    if (nes.rom.get() != romBefore || nes.cpu->REG_PC != pcBefore ||
        !std::equal(ramBefore.begin(), ramBefore.end(), nes.cpu->mem.begin()))
        __builtin_trap();
}

} // namespace octopad::fuzz
