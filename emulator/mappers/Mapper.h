// The CPU's memory map from $2000 up, and at the same time the plain cartridge without bank
// switching (mapper 0). Routes register accesses to the PPU, the APU and the joypads, reads the
// joypads bit by bit, and offers the bank-loading primitives every mapper subclass uses.
// Mapper subclasses override only what they need, in this order (callers always go through the
// virtual operations). The CPU serves RAM below $2000 itself.
#pragma once

#include "emulator/snapshot/Serializable.h"

#include <cstdint>
#include <span>

namespace octopad {

class NES;
class Cartridge;
class RecordReader;
class RecordWriter;

class Mapper : public Serializable {
  public:
    explicit Mapper(NES& aNes);
    ~Mapper() override = default;

    NES& nes;
    int32_t joy1StrobeState = 0; // next read of joypad 1 in its 24-read sequence
    int32_t joy2StrobeState = 0; // the same for joypad 2
    int32_t joypadLastWrite = 0; // last value written to $4016
    bool zapperFired = false;    // the light gun's trigger is held
  protected:
    // What the board watches of the PPU (fixed by its kind; set by its constructor).
    uint8_t a12FilterDots = 0; // see a12LowDotsToCount
    bool linesWatched = false; // see watchesLines

  public:
    int32_t zapperX = 0; // light gun aim, screen pixel x; 0 = no aim
    int32_t zapperY = 0; // light gun aim, screen pixel y; 0 = no aim

    // Record: the four bytes 01 02 03 04 (mapper registers are not part of it).
    std::optional<std::vector<uint8_t>> ToBytes() override;
    bool FromBytes(std::span<const uint8_t> aData) override;

    virtual void reset();
    // CPU write from $2000 up. The plain cartridge ignores writes to $8000-$FFFF (ROM).
    virtual void write(int32_t address, int32_t value);
    virtual void writelow(int32_t address, int32_t value); // like write, without the battery callback
    // CPU read (address reduced to 16 bits). A subclass that overrides load for addresses from
    // $4018 up must also override loadsFromCpuMemory() to return false.
    virtual int32_t load(int32_t address);
    virtual int32_t regLoad(int32_t address);
    virtual void regWrite(int32_t address, int32_t value);
    virtual int32_t joy1Read();
    virtual int32_t joy2Read();
    // Maps the initial banks and leaves a reset request pending. Raises
    // "NoMapper: Invalid ROM! Unable to load." for an image checkROM refuses.
    virtual void loadROM();
    virtual void loadPRGROM();
    virtual void loadCHRROM();
    virtual void loadBatteryRam();
    virtual void loadRomBank(int32_t bank, int32_t address);
    virtual void loadVromBank(int32_t bank, int32_t address);
    virtual void load32kRomBank(int32_t bank, int32_t address);
    virtual void load8kVromBank(int32_t bank4kStart, int32_t address);
    virtual void load1kVromBank(int32_t bank1k, int32_t address);
    virtual void load2kVromBank(int32_t bank2k, int32_t address);
    virtual void load8kRomBank(int32_t bank8k, int32_t address);
    // Works out which program page each CPU slot from $8000 up holds (Cpu::romPageAt), after the
    // CPU memory was set outright (a snapshot restore).
    void findRomPages();
    virtual void clockIrqCounter(); // a counted line: a filtered rise of A12, from the PPU
    // A board that counts rises of the PPU's pattern address line A12 gives the dots A12 must
    // have stayed low before a rise counts (its filter); 0 for a board that does not watch A12.
    // The PPU then calls clockIrqCounter at each such rise, at its dot.
    int32_t a12LowDotsToCount() const { return a12FilterDots; }
    // A board that finds line starts in the PPU's fetches (MMC5: three fetches of the same name
    // table address, the two at the end of a rendering line and the next line's first): the PPU
    // calls lineDetected at the dot of each picture line's start while rendering, and
    // readsStopped when it stops fetching (the line after the picture, rendering turned off).
    bool watchesLines() const { return linesWatched; }
    virtual void lineDetected() {}
    virtual void readsStopped() {}
    // How many of the board's counted events (the filtered A12 rises of a counting board, the
    // line starts of a line-watching one) from now on raise its IRQ: 1 is the next one; NO_IRQ
    // when none can (its interrupt is off). The picture unit stops the CPU only at that event;
    // the ones before it are run, with their lines, in one go at the next catch-up.
    static constexpr int32_t NO_IRQ = INT32_MAX;
    virtual int32_t eventsToIrq() const { return NO_IRQ; }
    virtual void latchAccess(int32_t address);

    // Raises the mapper's load failure when it cannot run the image. The machine calls it before
    // it commits a new game, so a subclass that refuses more images extends this (not loadROM).
    virtual void checkROM(const Cartridge& aRom) const;
    // The board's own registers (bank registers, shift register, IRQ counter, ...), the optional
    // trailing record of the machine snapshot: the banks themselves come back with the CPU and
    // PPU memory images, these let the next bank switch or IRQ continue as before. readRegisters
    // checks every value against its range and raises RecordError before it changes anything.
    // The plain cartridge has none.
    virtual void writeRegisters(RecordWriter& aStream) const;
    virtual void readRegisters(RecordReader& aStream);
    // The board's plain fields that its register record leaves out (timing the next access
    // depends on), as bytes: the compact machine state copies them whole.
    virtual std::span<uint8_t> stateOutsideRegisters() { return {}; }

    // True when every read from $4018 up returns the CPU memory cell (the CPU then reads program
    // bytes without a call into the mapper).
    virtual bool loadsFromCpuMemory() const { return true; }

  protected:
    void strobeWrite(int32_t value);
    // Raises RecordError naming the field when a restored value lies outside lo..hi.
    static void checkRange(int32_t value, int32_t lo, int32_t hi, const char* what);
};

} // namespace octopad
