// Nintendo MMC1: serial register protocol and the board's bank arithmetic.
#include "emulator/mappers/Mmc1.h"

#include "emulator/NES.h"
#include "emulator/cartridge/Cartridge.h"
#include "emulator/cpu/Cpu.h"
#include "emulator/ppu/Ppu.h"
#include "emulator/snapshot/RecordCodec.h"

#include <stdexcept>

#include <algorithm>

namespace octopad {

Mmc1::Mmc1(NES& aNes) : Mapper(aNes) {}

void Mmc1::reset() {
    Mapper::reset();
    regBuffer = 0;
    regBufferCounter = 0;
    mirroring = 0;
    oneScreenMirroring = 0;
    prgSwitchingArea = 1;
    prgSwitchingSize = 1;
    vromSwitchingSize = 0;
    romSelectionReg0 = 0;
    romSelectionReg1 = 0;
    romBankSelect = 0;
    lastChrValue0 = 0;
    lastChrValue1 = 0;
    lastPrgValue = 0;
}

void Mmc1::write(int32_t address, int32_t value) {
    if (address < 0x8000) {
        Mapper::write(address, value);
        return;
    }
    // A write on the cycle right after another one is not seen (the second write of a
    // read-modify-write instruction): the serial port takes the first of the pair only.
    const int64_t cycle = nes.cpu->clock;
    const bool backToBack = cycle == lastWriteCycle + 1;
    lastWriteCycle = cycle;
    if (backToBack) return;
    if ((value & 0x80) != 0) {
        // A reset write empties the shift register at any address and, on the board, sets
        // the program mode to "16 KiB banks, last bank fixed at $C000".
        regBuffer = 0;
        regBufferCounter = 0;
        prgSwitchingArea = 1;
        prgSwitchingSize = 1;
        applyPrgBanks();
        return;
    }
    const int32_t n = regBufferCounter;
    regBuffer = (regBuffer & (0xFF - (1 << n))) | ((value & 1) << n);
    regBufferCounter = n + 1;
    if (regBufferCounter == 5) {
        const int32_t completed = regBuffer;
        regBuffer = 0;
        regBufferCounter = 0;
        setReg(getRegNumber(address), completed);
    }
}

int32_t Mmc1::getRegNumber(int32_t address) {
    if (address >= 0x8000 && address <= 0x9FFF) return 0;
    if (address >= 0xA000 && address <= 0xBFFF) return 1;
    if (address >= 0xC000 && address <= 0xDFFF) return 2;
    return 3;
}

void Mmc1::setReg(int32_t reg, int32_t value) {
    value &= 0x1F;
    switch (reg) {
    case 0: {
        mirroring = value & 3;
        prgSwitchingArea = (value >> 2) & 1;
        prgSwitchingSize = (value >> 3) & 1;
        vromSwitchingSize = (value >> 4) & 1;
        // Every control write applies its mirroring, the first one included (the board has no
        // memory of the header's arrangement). 0 and 1 are the two single screens.
        static constexpr int32_t modes[4] = {Cartridge::SINGLESCREEN_MIRRORING,
                                             Cartridge::SINGLESCREEN_MIRRORING2,
                                             Cartridge::VERTICAL_MIRRORING, Cartridge::HORIZONTAL_MIRRORING};
        nes.ppu->setMirroring(modes[mirroring]);
        applyPrgBanks();
        applyChrBanks();
        break;
    }
    case 1:
        lastChrValue0 = value;
        romSelectionReg0 = (value >> 4) & 1;
        applyChrBanks();
        applyPrgBanks(); // bit 4 selects the program window on large boards
        break;
    case 2:
        lastChrValue1 = value;
        romSelectionReg1 = (value >> 4) & 1;
        applyChrBanks();
        applyPrgBanks();
        break;
    default:
        lastPrgValue = value;
        applyPrgBanks();
        break;
    }
}

int32_t Mmc1::prgWindowBase() const {
    const int32_t romCount = nes.rom->romCount;
    if (romCount > 32) {
        // Boards past 512 KiB: the 1 MiB rule, in 16 KiB banks.
        if (vromSwitchingSize == 0) return romSelectionReg0 == 1 ? 32 : 0;
        return (romSelectionReg0 | (romSelectionReg1 << 1)) << 4;
    }
    if (romCount > 16) {
        // SUROM (up to 512 KiB): pattern register bit 4 picks the 256 KiB half.
        return romSelectionReg0 == 1 ? 16 : 0;
    }
    return 0;
}

int32_t Mmc1::prgWindowSize() const {
    return std::min(nes.rom->romCount, 16);
}

void Mmc1::applyPrgBanks() {
    const int32_t base = prgWindowBase();
    const int32_t bank = lastPrgValue & 0xF;
    if (prgSwitchingSize == 0) {
        // 32 KiB mode: bit 0 of the bank number is ignored.
        loadRomBank(base + (bank & 0xE), 0x8000);
        loadRomBank(base + (bank & 0xE) + 1, 0xC000);
    } else if (prgSwitchingArea == 1) {
        loadRomBank(base + bank, 0x8000);
        loadRomBank(base + prgWindowSize() - 1, 0xC000);
    } else {
        loadRomBank(base, 0x8000);
        loadRomBank(base + bank, 0xC000);
    }
}

void Mmc1::applyChrBanks() {
    if (nes.rom->vromCount <= 0) return;
    if (vromSwitchingSize == 0) {
        // 8 KiB mode: bit 0 of the bank number is ignored. Bank numbers wrap by the image's
        // bank count inside the loaders.
        loadVromBank(lastChrValue0 & 0x1E, 0x0000);
        loadVromBank((lastChrValue0 & 0x1E) + 1, 0x1000);
    } else {
        loadVromBank(lastChrValue0, 0x0000);
        loadVromBank(lastChrValue1, 0x1000);
    }
}

void Mmc1::checkROM(const Cartridge& aRom) const {
    if (!aRom.valid) throw std::runtime_error("MMC1: Invalid ROM! Unable to load.");
    Mapper::checkROM(aRom);
}

void Mmc1::loadROM() {
    checkROM(*nes.rom);
    loadRomBank(0, 0x8000);
    loadRomBank(nes.rom->romCount - 1, 0xC000);
    loadCHRROM();
    loadBatteryRam();
    nes.cpu->requestIrq(Cpu::IRQ_RESET);
}

void Mmc1::writeRegisters(RecordWriter& aStream) const {
    for (int32_t v :
         {regBuffer, regBufferCounter, mirroring, prgSwitchingArea, prgSwitchingSize, vromSwitchingSize,
          romSelectionReg0, romSelectionReg1, lastChrValue0, lastChrValue1, lastPrgValue})
        RecordCodec::Write(aStream, v);
}

void Mmc1::readRegisters(RecordReader& aStream) {
    // Read and check everything before changing a field, so a refused record changes nothing.
    int32_t v[11];
    for (int32_t& x : v)
        x = aStream.readInt32();
    checkRange(v[0], 0, 31, "MMC1 shift register");
    checkRange(v[1], 0, 4, "MMC1 shift count");
    checkRange(v[2], 0, 3, "MMC1 mirroring");
    for (int i = 3; i <= 7; ++i)
        checkRange(v[i], 0, 1, "MMC1 mode bit");
    for (int i = 8; i <= 10; ++i)
        checkRange(v[i], 0, 31, "MMC1 bank register");
    regBuffer = v[0];
    regBufferCounter = v[1];
    mirroring = v[2];
    prgSwitchingArea = v[3];
    prgSwitchingSize = v[4];
    vromSwitchingSize = v[5];
    romSelectionReg0 = v[6];
    romSelectionReg1 = v[7];
    lastChrValue0 = v[8];
    lastChrValue1 = v[9];
    lastPrgValue = v[10];
}

} // namespace octopad
