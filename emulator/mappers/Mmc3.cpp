// Nintendo MMC3: bank registers, bank modes, mirroring and the scanline IRQ counter.
#include "emulator/mappers/Mmc3.h"

#include "emulator/NES.h"
#include "emulator/cartridge/Cartridge.h"
#include "emulator/cpu/Cpu.h"
#include "emulator/ppu/Ppu.h"
#include "emulator/snapshot/RecordCodec.h"

#include <stdexcept>

namespace octopad {

Mmc3::Mmc3(NES& aNes) : Mapper(aNes) {
    a12FilterDots = A12_FILTER_DOTS;
}

void Mmc3::write(int32_t address, int32_t value) {
    if (address < 0x8000) {
        Mapper::write(address, value);
        return;
    }
    value &= 0xFF;
    // The chip decodes only A15-A13 and A0: each register repeats through its 8 KiB range.
    switch (address & 0xE001) {
    case 0x8000: {
        const int32_t oldPrg = prgAddressSelect;
        const int32_t oldChr = chrAddressSelect;
        command = value & 7;
        prgAddressSelect = (value >> 6) & 1;
        chrAddressSelect = (value >> 7) & 1;
        // The bank modes take effect at once, not at the next data write.
        if (prgAddressSelect != oldPrg) applyPrgBanks();
        if (chrAddressSelect != oldChr) applyChrBanks();
        break;
    }
    case 0x8001: executeCommand(command, value); break;
    case 0xA000:
        // Four-screen boards wire the name tables themselves and ignore this register.
        if (!nes.rom->fourScreen)
            nes.ppu->setMirroring((value & 1) == 0 ? Cartridge::VERTICAL_MIRRORING
                                                   : Cartridge::HORIZONTAL_MIRRORING);
        break;
    case 0xA001: break; // PRG RAM protect: the RAM stays enabled and writable
    case 0xC000: irqLatchValue = value; break;
    case 0xC001:
        irqCounter = 0;
        irqReload = true;
        break;
    case 0xE000:
        irqEnable = 0;
        nes.cpu->clearIrq(Cpu::IRQ_SRC_MAPPER);
        break;
    default: // 0xE001
        irqEnable = 1;
        break;
    }
}

void Mmc3::executeCommand(int32_t cmd, int32_t arg) {
    if (cmd < 0 || cmd > 7) return;
    bankRegs[cmd] = arg & 0xFF;
    if (cmd <= CMD_SEL_1K_VROM_1C00) {
        applyChrBank(cmd);
    } else {
        applyPrgBanks();
    }
}

void Mmc3::applyPrgBanks() {
    const int32_t secondLast = nes.rom->romCount * 2 - 2;
    if (prgAddressSelect == 0) {
        load8kRomBank(bankRegs[6], 0x8000);
        load8kRomBank(secondLast, 0xC000);
    } else {
        load8kRomBank(secondLast, 0x8000);
        load8kRomBank(bankRegs[6], 0xC000);
    }
    load8kRomBank(bankRegs[7], 0xA000);
}

void Mmc3::applyChrBank(int32_t reg) {
    if (nes.rom->vromCount <= 0) return;
    // With bit 7 set the two halves of pattern memory swap roles.
    const int32_t big = chrAddressSelect == 0 ? 0x0000 : 0x1000;
    const int32_t small = chrAddressSelect == 0 ? 0x1000 : 0x0000;
    if (reg <= 1) {
        // 2 KiB pages: bit 0 of the register is ignored.
        const int32_t at = big + reg * 0x0800;
        load1kVromBank(bankRegs[reg] & 0xFE, at);
        load1kVromBank(bankRegs[reg] | 0x01, at + 0x0400);
    } else {
        load1kVromBank(bankRegs[reg], small + (reg - 2) * 0x0400);
    }
}

void Mmc3::applyChrBanks() {
    for (int32_t reg = 0; reg <= 5; ++reg)
        applyChrBank(reg);
}

void Mmc3::checkROM(const Cartridge& aRom) const {
    if (!aRom.valid) throw std::runtime_error("MMC3: Invalid ROM! Unable to load.");
    Mapper::checkROM(aRom);
}

void Mmc3::loadROM() {
    checkROM(*nes.rom);
    const int32_t pages = nes.rom->romCount * 2;
    load8kRomBank(pages - 2, 0xC000);
    load8kRomBank(pages - 1, 0xE000);
    load8kRomBank(0, 0x8000);
    load8kRomBank(1, 0xA000);
    loadCHRROM();
    loadBatteryRam();
    nes.cpu->requestIrq(Cpu::IRQ_RESET);
}

int32_t Mmc3::eventsToIrq() const {
    if (irqEnable == 0) return NO_IRQ;
    // The first clock reloads an empty counter (or one marked for reload), the later ones count
    // it down to 0.
    if (irqCounter == 0 || irqReload) return 1 + irqLatchValue;
    return irqCounter;
}

void Mmc3::clockIrqCounter() {
    // Sharp MMC3: a zero counter or a pending reload takes the reload value, otherwise the
    // counter counts down; reaching zero with the interrupt enabled raises it.
    if (irqCounter == 0 || irqReload) {
        irqCounter = irqLatchValue;
        irqReload = false;
    } else {
        irqCounter -= 1;
    }
    if (irqCounter == 0 && irqEnable == 1) nes.cpu->requestIrq(Cpu::IRQ_NORMAL, Cpu::IRQ_SRC_MAPPER);
}

void Mmc3::writeRegisters(RecordWriter& aStream) const {
    for (int32_t v : {command, prgAddressSelect, chrAddressSelect, irqCounter, irqLatchValue, irqEnable})
        RecordCodec::Write(aStream, v);
    RecordCodec::Write(aStream, irqReload);
    for (int32_t r : bankRegs)
        RecordCodec::Write(aStream, r);
}

void Mmc3::readRegisters(RecordReader& aStream) {
    int32_t v[6];
    for (int32_t& x : v)
        x = aStream.readInt32();
    const bool reload = aStream.readByte() != 0;
    std::array<int32_t, 8> regs{};
    for (int32_t& r : regs)
        r = aStream.readInt32();
    checkRange(v[0], 0, 7, "MMC3 command");
    checkRange(v[1], 0, 1, "MMC3 program mode");
    checkRange(v[2], 0, 1, "MMC3 pattern mode");
    checkRange(v[3], 0, 255, "MMC3 IRQ counter");
    checkRange(v[4], 0, 255, "MMC3 IRQ latch");
    checkRange(v[5], 0, 1, "MMC3 IRQ enable");
    for (int32_t r : regs)
        checkRange(r, 0, 255, "MMC3 bank register");
    command = v[0];
    prgAddressSelect = v[1];
    chrAddressSelect = v[2];
    irqCounter = v[3];
    irqLatchValue = v[4];
    irqEnable = v[5];
    irqReload = reload;
    bankRegs = regs;
}

} // namespace octopad
