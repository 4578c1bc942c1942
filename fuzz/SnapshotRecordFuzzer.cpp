// libFuzzer entry point: the machine snapshot restore on the inflated record.
//
// A record is 600-700 KiB, nearly all of it the CPU's and the video unit's memory: byte-level
// mutations of the whole record would almost never reach the small parts (the board's
// registers, the sound unit's record and hidden state). The mutator therefore takes the record
// apart (game name, mapper, CPU, APU and PPU records, the trailer's board number, registers and
// sound state), mutates one part chosen evenly (often by putting a boundary value into one of
// its 32-bit fields), and puts the record together again with the lengths right; now and then
// it mutates the record's raw bytes instead (lengths included).
#include "fuzz/FuzzHarness.h"

#include <cstring>
#include <random>
#include <string>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using octopad::RecordCodec;
using octopad::RecordReader;
using octopad::RecordWriter;
using Bytes = std::vector<uint8_t>;

struct RecordParts {
    Bytes name;               // the game name's bytes
    std::vector<Bytes> parts; // mapper, CPU, APU, PPU
    bool hasTrailer = false;
    Bytes mapperNumber;     // the trailer's int32
    Bytes registers, sound; // the trailer's byte arrays (sound may be absent)
    bool hasSound = false;
};

bool split(const uint8_t* data, size_t size, RecordParts& p) {
    try {
        RecordReader r(std::span<const uint8_t>(data, size));
        const std::string name = RecordCodec::ReadString(r);
        p.name.assign(name.begin(), name.end());
        for (int i = 0; i < 4; ++i)
            p.parts.push_back(RecordCodec::ReadByteArray(r));
        if (r.atEnd()) return true;
        const Bytes trailer = RecordCodec::ReadByteArray(r);
        if (!r.atEnd() || trailer.size() < 4) return false;
        p.hasTrailer = true;
        p.mapperNumber.assign(trailer.begin(), trailer.begin() + 4);
        RecordReader t(std::span<const uint8_t>(trailer).subspan(4));
        p.registers = RecordCodec::ReadByteArray(t);
        if (!t.atEnd()) {
            p.hasSound = true;
            p.sound = RecordCodec::ReadByteArray(t);
        }
        return t.atEnd();
    } catch (const std::exception&) {
        return false;
    }
}

Bytes join(const RecordParts& p) {
    RecordWriter w;
    RecordCodec::Write(w, std::string(p.name.begin(), p.name.end()));
    for (const Bytes& part : p.parts)
        RecordCodec::Write(w, std::span<const uint8_t>(part));
    if (p.hasTrailer) {
        RecordWriter t;
        for (uint8_t b : p.mapperNumber)
            t.writeByte(b);
        RecordCodec::Write(t, std::span<const uint8_t>(p.registers));
        if (p.hasSound) RecordCodec::Write(t, std::span<const uint8_t>(p.sound));
        RecordCodec::Write(w, std::span<const uint8_t>(t.bytes()));
    }
    return w.bytes();
}

// One part mutated: half the time one of its 32-bit fields (at any offset: the records mix
// ints and flags) becomes a value that range checks and arithmetic tend to miss (a power of
// two, one off it, or its negative), otherwise libFuzzer's own mutations (which may grow it).
void mutatePart(Bytes& part, std::minstd_rand& rng) {
    if (part.size() >= 4 && rng() % 2 == 0) {
        const int shift = static_cast<int>(rng() % 32);
        int64_t v = int64_t{1} << shift;
        v += static_cast<int64_t>(rng() % 3) - 1;
        if (rng() % 4 == 0) v = -v;
        const uint32_t value = static_cast<uint32_t>(v);
        const size_t at = rng() % (part.size() - 3);
        for (int i = 0; i < 4; ++i)
            part[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return;
    }
    const size_t size = part.size();
    part.resize(size + 64);
    part.resize(LLVMFuzzerMutate(part.data(), size, part.size()));
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::minstd_rand rng(seed);
    RecordParts p;
    if (rng() % 8 != 0 && split(data, size, p)) {
        std::vector<Bytes*> choices = {&p.name};
        for (Bytes& part : p.parts)
            choices.push_back(&part);
        if (p.hasTrailer) {
            choices.push_back(&p.mapperNumber);
            choices.push_back(&p.registers);
            if (p.hasSound) choices.push_back(&p.sound);
        }
        Bytes* chosen = choices[rng() % choices.size()];
        mutatePart(*chosen, rng);
        if (chosen == &p.mapperNumber) p.mapperNumber.resize(4, 0);
        const Bytes joined = join(p);
        if (joined.size() <= maxSize) {
            std::memcpy(data, joined.data(), joined.size());
            return joined.size();
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    octopad::fuzz::snapshotRecord(data, size);
    return 0;
}
