// A game image in the iNES format: its header, program (PRG, 16 KB) and pattern (VROM, 4 KB)
// banks, every pattern decoded once into TILEs, the mirroring, and the mapper it needs.
// The table of supported mappers (number -> factory) lives in ROM.cpp, one row per board.
#pragma once

#include "emulator/ppu/PatternTile.h"
#include "emulator/snapshot/Serializable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace octopad {

class NES;
class Mapper;

class Cartridge : public Serializable {
  public:
    using MapperFactory = std::function<std::unique_ptr<Mapper>(NES&)>;
    // The mapper classes by iNES mapper number.
    static const std::map<int32_t, MapperFactory>& Mappers();

    static constexpr int32_t VERTICAL_MIRRORING = 0;
    static constexpr int32_t HORIZONTAL_MIRRORING = 1;
    static constexpr int32_t FOURSCREEN_MIRRORING = 2;
    static constexpr int32_t SINGLESCREEN_MIRRORING = 3;
    static constexpr int32_t SINGLESCREEN_MIRRORING2 = 4;
    static constexpr int32_t SINGLESCREEN_MIRRORING3 = 5;
    static constexpr int32_t SINGLESCREEN_MIRRORING4 = 6;
    static constexpr int32_t CHRROM_MIRRORING = 7;

    static constexpr int32_t HEADER_SIZE = 16;
    static constexpr int32_t TRAINER_SIZE = 512;
    static constexpr int32_t PRG_BANK_SIZE = 16384;
    static constexpr int32_t VROM_BANK_SIZE = 4096;
    // The most program or pattern bytes an image may declare; a larger one is refused unread.
    static constexpr int64_t MAX_SECTION_SIZE = 16 * 1024 * 1024;

    explicit Cartridge(NES& aNes);
    ~Cartridge() override;

    NES& nes;
    std::array<std::string, 92> mapperName;                          // display names of mapper numbers 0-91
    std::array<int32_t, 16> header{};                                // the 16 header bytes
    std::vector<std::vector<int32_t>> rom;                           // romCount banks of 16384 byte values
    std::vector<std::vector<int32_t>> vrom;                          // vromCount banks of 4096 byte values
    std::vector<std::vector<std::unique_ptr<PatternTile>>> vromTile; // 256 decoded tiles per VROM bank
    std::unordered_map<int32_t, PatternTile*> MAP_TILE;              // every tile of vromTile by its Id
    std::vector<int32_t> trainerData; // the 512-byte trainer (empty without one)
    int32_t romCount = 0;             // 16 KB PRG banks (the last one zero-filled past the image's size)
    int32_t vromCount = 0;            // 4 KB VROM banks (likewise)
    int32_t mirroring = 0;            // header byte 6 bit 0
    bool batteryRam = false;
    bool trainer = false;
    bool fourScreen = false;
    int32_t mapperType = 0;
    bool valid = false;
    int64_t missingBytes = 0; // body bytes the header announced but the file lacks
    // The image's identity: zlib's CRC-32 of its program and pattern data as the file holds them,
    // worked out once at load (a compact machine state names the image it was taken of).
    uint32_t imageCrc = 0;

    // Parses an image; raises "Not a valid NES ROM." when it has no iNES header at offset 0, and
    // a one-line message when it declares more than MAX_SECTION_SIZE bytes of program or of
    // pattern data (NES 2.0 sizes). An image cut short loads; the missing bytes read 0
    // (missingBytes tells how many, and the log says so).
    void load(std::span<const uint8_t> data);
    // The bytes a header declares for one section: the count byte (4 or 5) in units, with
    // NES 2.0's byte 9 nibble as bits 8-11, or as the exponent form when the nibble is 0xF.
    static int64_t declaredSize(int32_t countByte, int32_t highNibble, int32_t unit);
    // What a header (the first HEADER_SIZE bytes of an image) says the body holds, by the rules
    // load() reads it with: the NES 2.0 identifier, the trainer, the two sections' sizes.
    struct Layout {
        bool nes20 = false;
        int64_t trainerBytes = 0;
        int64_t prgBytes = 0;
        int64_t chrBytes = 0;
        int64_t bodyBytes() const { return trainerBytes + prgBytes + chrBytes; }
    };
    static Layout layoutOf(std::span<const uint8_t> aHeader);
    int32_t getMirroringType() const;
    std::string getMapperName() const;
    bool mapperSupported() const;
    // A new mapper for this image; raises the unsupported-mapper message when there is none.
    std::unique_ptr<Mapper> createMapper() const;

    std::optional<std::vector<uint8_t>> ToBytes() override;
    bool FromBytes(std::span<const uint8_t> aData) override;
};

} // namespace octopad
