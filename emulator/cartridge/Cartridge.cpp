// The iNES image loader and the table of supported mappers.
#include "emulator/cartridge/Cartridge.h"

#include "common/Crc32.h"
#include "common/Log.h"
#include "emulator/NES.h"
#include "emulator/mappers/Axrom.h"
#include "emulator/mappers/Bnrom.h"
#include "emulator/mappers/Cnrom.h"
#include "emulator/mappers/ColorDreams.h"
#include "emulator/mappers/Gxrom.h"
#include "emulator/mappers/Mmc1.h"
#include "emulator/mappers/Mmc3.h"
#include "emulator/mappers/Mmc5.h"
#include "emulator/mappers/Nrom.h"
#include "emulator/mappers/Uxrom.h"
#include "emulator/snapshot/RecordCodec.h"

#include <algorithm>
#include <stdexcept>

namespace octopad {

// Turns an iNES or NES 2.0 image into banks of byte values and decoded tiles, and picks the mapper
// class that runs it. load() checks the header, sizes everything through layoutOf() and
// declaredSize(), then copies trainer, program and pattern data in file order with one running
// offset. createMapper() and mapperSupported() look up the mapper number that load() or
// FromBytes() stored, so they mean something only after one of these has succeeded. ToBytes() and
// FromBytes() carry the same state through a snapshot, restoring into arrays that load() has
// already sized.
const std::map<int32_t, Cartridge::MapperFactory>& Cartridge::Mappers() {
    // Built once, on the first call. A number without a row here is unsupported, even if
    // mapperName has a name for it, as with 9.
    static const std::map<int32_t, MapperFactory> table = {
        {0, [](NES& n) -> std::unique_ptr<Mapper> { return std::make_unique<Nrom>(n); }},  // NROM
        {1, [](NES& n) -> std::unique_ptr<Mapper> { return std::make_unique<Mmc1>(n); }},  // MMC1 (SxROM)
        {2, [](NES& n) -> std::unique_ptr<Mapper> { return std::make_unique<Uxrom>(n); }}, // UNROM
        {3, [](NES& n) -> std::unique_ptr<Mapper> { return std::make_unique<Cnrom>(n); }}, // CNROM
        {4, [](NES& n) -> std::unique_ptr<Mapper> { return std::make_unique<Mmc3>(n); }},  // MMC3 (TxROM)
        {5, [](NES& n) -> std::unique_ptr<Mapper> { return std::make_unique<Mmc5>(n); }},  // MMC5 (subset)
        {7, [](NES& n) -> std::unique_ptr<Mapper> { return std::make_unique<Axrom>(n); }}, // AxROM
        {11,
         [](NES& n) -> std::unique_ptr<Mapper> { return std::make_unique<ColorDreams>(n); }}, // Color Dreams
        {34, [](NES& n) -> std::unique_ptr<Mapper> { return std::make_unique<Bnrom>(n); }},   // BNROM
        {66, [](NES& n) -> std::unique_ptr<Mapper> { return std::make_unique<Gxrom>(n); }},   // GxROM
    };
    return table;
}

Cartridge::Cartridge(NES& aNes) : nes(aNes) {
    // Filled first so that the gaps in the list below, such as 13 and 14, still give a readable
    // name.
    mapperName.fill("Unknown Mapper");
    mapperName[0] = "Direct Access";
    mapperName[1] = "Nintendo MMC1";
    mapperName[2] = "UNROM";
    mapperName[3] = "CNROM";
    mapperName[4] = "Nintendo MMC3";
    mapperName[5] = "Nintendo MMC5";
    mapperName[6] = "FFE F4xxx";
    mapperName[7] = "AOROM";
    mapperName[8] = "FFE F3xxx";
    mapperName[9] = "Nintendo MMC2";
    mapperName[10] = "Nintendo MMC4";
    mapperName[11] = "Color Dreams Chip";
    mapperName[12] = "FFE F6xxx";
    mapperName[15] = "100-in-1 switch";
    mapperName[16] = "Bandai chip";
    mapperName[17] = "FFE F8xxx";
    mapperName[18] = "Jaleco SS8806 chip";
    mapperName[19] = "Namcot 106 chip";
    mapperName[20] = "Famicom Disk System";
    mapperName[21] = "Konami VRC4a";
    mapperName[22] = "Konami VRC2a";
    mapperName[23] = "Konami VRC2a";
    mapperName[24] = "Konami VRC6";
    mapperName[25] = "Konami VRC4b";
    mapperName[32] = "Irem G-101 chip";
    mapperName[33] = "Taito TC0190/TC0350";
    mapperName[34] = "32kB ROM switch";
    mapperName[64] = "Tengen RAMBO-1 chip";
    mapperName[65] = "Irem H-3001 chip";
    mapperName[66] = "GNROM switch";
    mapperName[67] = "SunSoft3 chip";
    mapperName[68] = "SunSoft4 chip";
    mapperName[69] = "SunSoft5 FME-7 chip";
    mapperName[71] = "Camerica chip";
    mapperName[78] = "Irem 74HC161/32-based";
    mapperName[91] = "Pirate HK-SF3 chip";
}

Cartridge::~Cartridge() = default;

// With a plain nibble the two values join into a 12-bit unit count: nibble 1 and count 0 give 256
// units, which is 4 MiB of program at 16 KB each. In the exponent form the unit is ignored: count
// byte 0x39 has E = 14 and M = 1, so 16384 x 3 = 49152 bytes.
int64_t Cartridge::declaredSize(int32_t countByte, int32_t highNibble, int32_t unit) {
    if (highNibble != 0x0F) return static_cast<int64_t>((highNibble << 8) | countByte) * unit;
    // The exponent form: 2^E x (2M + 1) bytes, E in bits 2-7 of the count byte, M in bits 0-1.
    const int32_t exponent = countByte >> 2;
    const int64_t multiplier = (countByte & 3) * 2 + 1;
    // Also keeps the shift below in range: a count byte of 0xFF would give exponent 63, too far
    // for a signed 64-bit value. The returned size is one past the limit, so load() refuses it.
    if (exponent > 24) return MAX_SECTION_SIZE + 1; // 2^25 bytes or more, whatever the multiplier
    return (int64_t{1} << exponent) * multiplier;
}

Cartridge::Layout Cartridge::layoutOf(std::span<const uint8_t> aHeader) {
    Layout layout;
    // Too short to hold a header: the layout stays all zero and no byte is read.
    if (aHeader.size() < HEADER_SIZE) return layout;
    layout.nes20 = (aHeader[7] & 0x0C) == 0x08;
    // NES 2.0: byte 9 carries bits 8-11 of both unit counts (program low nibble, pattern high).
    layout.prgBytes = declaredSize(aHeader[4], layout.nes20 ? aHeader[9] & 0x0F : 0, PRG_BANK_SIZE);
    // Pattern data is counted in 8 KB units but stored in 4 KB banks, so a count of 1 becomes two
    // VROM banks.
    layout.chrBytes = declaredSize(aHeader[5], layout.nes20 ? aHeader[9] >> 4 : 0, 2 * VROM_BANK_SIZE);
    layout.trainerBytes = (aHeader[6] & 4) != 0 ? TRAINER_SIZE : 0;
    return layout;
}

void Cartridge::load(std::span<const uint8_t> data) {
    nes.tileIdCounter = 0;
    // The map holds plain pointers to tiles that vromTile owns, so it is emptied before those
    // tiles are destroyed further down.
    MAP_TILE.clear();

    // The signature "NES" 0x1A must open a file at least as long as its header.
    if (data.size() < HEADER_SIZE || data[0] != 0x4E || data[1] != 0x45 || data[2] != 0x53 || data[3] != 0x1A)
        throw std::runtime_error("Not a valid NES ROM.");

    for (int i = 0; i < HEADER_SIZE; ++i)
        header[i] = data[i];
    const Layout layout = layoutOf(data);
    const bool nes20 = layout.nes20;
    const int64_t prgBytes = layout.prgBytes;
    const int64_t chrBytes = layout.chrBytes;
    // Checked before anything is allocated for them.
    for (auto [bytes, what] : {std::pair{prgBytes, "program"}, std::pair{chrBytes, "pattern data"}})
        if (bytes > MAX_SECTION_SIZE)
            throw std::runtime_error(std::string("This ROM declares more than 16 MiB of ") + what +
                                     ", too large to load.");
    // Sizes that are no whole number of banks fill their last bank with zeros.
    romCount = static_cast<int32_t>((prgBytes + PRG_BANK_SIZE - 1) / PRG_BANK_SIZE);
    // Rounds up to whole banks. For the program count above, 8192 declared bytes still make one 16
    // KB bank.
    vromCount = static_cast<int32_t>((chrBytes + VROM_BANK_SIZE - 1) / VROM_BANK_SIZE);
    mirroring = header[6] & 1;
    batteryRam = (header[6] & 2) != 0;
    trainer = (header[6] & 4) != 0;
    fourScreen = (header[6] & 8) != 0;

    // Byte 6 holds the low four bits of the mapper number and byte 7 the next four: 0x21 and 0x40
    // give 0x42, mapper 66.
    mapperType = (header[7] & 0xF0) | (header[6] >> 4);
    if (nes20) {
        // NES 2.0: byte 8 carries mapper bits 8-11; bytes 8-15 are real fields, not junk.
        mapperType |= (header[8] & 0x0F) << 8;
    } else if (std::any_of(header.begin() + 8, header.end(), [](int32_t b) { return b != 0; })) {
        // Older headers with text in bytes 8-15 ("DiskDude!"): byte 7 is junk too.
        mapperType &= 0x0F;
    }

    size_t offset = HEADER_SIZE;
    missingBytes = 0;
    // Copies count bytes from offset into dst (zero-filled where the data ends first).
    auto fill = [&](int32_t* dst, size_t count) {
        // The offset may already lie past the end of a short file; testing it first keeps the
        // unsigned subtraction from wrapping to a huge count.
        size_t avail = offset < data.size() ? std::min(count, data.size() - offset) : 0;
        for (size_t i = 0; i < avail; ++i)
            dst[i] = data[offset + i];
        missingBytes += static_cast<int64_t>(count - avail);
        // Advances by the full count even when bytes were missing, so later sections keep the
        // positions the header gives them.
        offset += count;
    };
    // The section's bytes into its banks in order.
    auto fillBanks = [&](std::vector<std::vector<int32_t>>& banks, int64_t bytes) {
        for (auto& bank : banks) {
            // The last bank may get fewer bytes than it holds. The rest keeps the zeros it was
            // created with and does not count as missing.
            const int64_t count = std::min<int64_t>(bytes, static_cast<int64_t>(bank.size()));
            fill(bank.data(), static_cast<size_t>(count));
            bytes -= count;
        }
    };

    trainerData.clear();
    if (trainer) {
        trainerData.assign(TRAINER_SIZE, 0);
        fill(trainerData.data(), TRAINER_SIZE); // the program starts after the trainer
    }

    // Both ends are clamped to the file, so the checksum covers only bytes that are present.
    // Starting at the offset after the trainer leaves header and trainer out of it.
    const size_t bodyStart = std::min(offset, data.size());
    const size_t bodyEnd =
        std::min(data.size(), bodyStart + static_cast<size_t>(prgBytes) + static_cast<size_t>(chrBytes));
    imageCrc = Crc32::Of(data.subspan(bodyStart, bodyEnd - bodyStart));
    rom.assign(romCount, std::vector<int32_t>(PRG_BANK_SIZE, 0));
    fillBanks(rom, prgBytes);
    vrom.assign(vromCount, std::vector<int32_t>(VROM_BANK_SIZE, 0));
    fillBanks(vrom, chrBytes);

    // Cleared before resizing because resize() would keep the tiles of an earlier image, and
    // push_back() would then add the new ones behind them.
    vromTile.clear();
    vromTile.resize(vromCount);
    for (int32_t b = 0; b < vromCount; ++b) {
        auto& tiles = vromTile[b];
        tiles.reserve(256);
        for (int t = 0; t < 256; ++t) {
            tiles.push_back(std::make_unique<PatternTile>(nes.nextTileId()));
            // The pointer stays good when the vector moves its elements, since each tile is a heap
            // object of its own.
            MAP_TILE[tiles.back()->Id] = tiles.back().get();
        }
        const auto& bank = vrom[b];
        // A tile takes 16 bytes: eight rows of the low bit plane, then eight of the high one. Row
        // 2 of tile 3 comes from bytes 50 and 58 of the bank.
        for (int t = 0; t < 256; ++t)
            for (int r = 0; r < 8; ++r)
                tiles[t]->setScanline(r, bank[16 * t + r], bank[16 * t + r + 8], false);
    }

    if (missingBytes > 0)
        Log::Write("EMU: image is " + std::to_string(missingBytes) +
                   " bytes shorter than its header says; they read 0");
    valid = true;
}

// Four-screen wins over the mirroring bit. The bit cannot be returned as it is, because the
// constants run the other way: bit 0 means HORIZONTAL_MIRRORING, which is 1.
int32_t Cartridge::getMirroringType() const {
    if (fourScreen) return FOURSCREEN_MIRRORING;
    return mirroring == 0 ? HORIZONTAL_MIRRORING : VERTICAL_MIRRORING;
}

std::string Cartridge::getMapperName() const {
    // NES 2.0 numbers reach 4095 while the table ends at 91, so larger ones are named by their
    // number alone.
    if (mapperType >= 0 && mapperType < static_cast<int32_t>(mapperName.size()))
        return mapperName[mapperType];
    return "Unknown Mapper, " + std::to_string(mapperType);
}

bool Cartridge::mapperSupported() const {
    return Mappers().count(mapperType) != 0;
}

std::unique_ptr<Mapper> Cartridge::createMapper() const {
    auto it = Mappers().find(mapperType);
    if (it == Mappers().end())
        throw std::runtime_error("This ROM uses a mapper not supported by Octopad: " + getMapperName() + "(" +
                                 std::to_string(mapperType) + ")");
    return it->second(nes);
}

// The field order is the record's format, and FromBytes() must read in exactly this order. The
// trainer bytes, imageCrc and missingBytes are not written; they stay as load() left them.
std::optional<std::vector<uint8_t>> Cartridge::ToBytes() {
    return RecordCodec::WriteRecord([&](RecordWriter& w) {
        RecordCodec::Write(w, std::span<const int32_t>(header));
        RecordCodec::Write(w, rom);
        RecordCodec::Write(w, vrom);
        RecordCodec::Write2DArray(w, vromTile);
        RecordCodec::Write(w, romCount);
        RecordCodec::Write(w, vromCount);
        RecordCodec::Write(w, mirroring);
        RecordCodec::Write(w, batteryRam);
        RecordCodec::Write(w, trainer);
        RecordCodec::Write(w, fourScreen);
        RecordCodec::Write(w, mapperType);
        RecordCodec::Write(w, valid);
    });
}

bool Cartridge::FromBytes(std::span<const uint8_t> aData) {
    // Read into the existing arrays (the same image must be loaded). The counts and flags are
    // taken only when the whole record was read and they agree with the arrays.
    std::array<int32_t, 16> h{};
    // Scalars are read into locals first, so a refused record leaves the header, counts and flags
    // untouched.
    int32_t rc = 0, vc = 0, mir = 0, mt = 0;
    bool bat = false, tr = false, fs = false, ok = false;
    bool read = RecordCodec::ReadRecord(aData, [&](RecordReader& r) {
        RecordCodec::Read(r, std::span<int32_t>(h));
        RecordCodec::Read(r, rom);
        RecordCodec::Read(r, vrom);
        RecordCodec::Read2DArray(r, vromTile);
        RecordCodec::Read(r, rc);
        RecordCodec::Read(r, vc);
        RecordCodec::Read(r, mir);
        RecordCodec::Read(r, bat);
        RecordCodec::Read(r, tr);
        RecordCodec::Read(r, fs);
        RecordCodec::Read(r, mt);
        RecordCodec::Read(r, ok);
    });
    if (!read) return false;
    // The counts must equal the real bank counts, since other code may index banks by them.
    if (rc != static_cast<int32_t>(rom.size()) || vc != static_cast<int32_t>(vrom.size())) {
        Log::Write("EMU: image record does not match the loaded image");
        return false;
    }
    // Cells are 32-bit but stand for bytes; masking brings whatever the record held back into 0 to
    // 255.
    for (auto& bank : rom)
        for (auto& v : bank)
            v &= 0xFF;
    for (auto& bank : vrom)
        for (auto& v : bank)
            v &= 0xFF;
    for (int i = 0; i < 16; ++i)
        header[i] = h[i] & 0xFF;
    romCount = rc;
    vromCount = vc;
    mirroring = mir & 1;
    batteryRam = bat;
    trainer = tr;
    fourScreen = fs;
    // Only the number changes here; no mapper object is created or replaced.
    mapperType = mt;
    valid = ok;
    return true;
}

} // namespace octopad
