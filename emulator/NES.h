// The emulated console as one object. It owns its options (shared with the front end), the
// picture and status callbacks, the CPU, PPU, APU, the loaded image and its mapper, and two
// joypads; every component keeps a reference back to it. It opens no files and starts no
// threads: images come through opts->loadRom.
//
//   NES(opts)                 build; sends "Ready to load a ROM." (raises OptionError on bad opts)
//   loadROM(name)             load and start a game, all or nothing (raises the load failure)
//   reloadROM(force)          load the current game again (force: read the image again)
//   reset()                   the reset button: RAM and cartridge RAM survive (loading is the power cycle)
//   buttonDown/buttonUp       joypad input, any thread; bad numbers are ignored (a tap is held
//                             until a frame has read it; releaseAllButtons lets go at once)
//   setFramerate(rate)        raises OptionError for rate <= 0, changing nothing
//   frame(skip)               one video frame (the frame loop)
//   ToBytes()                 the compressed machine snapshot; none when no game is loaded
//   FromBytes(data)           restore a snapshot, all or nothing; false leaves the machine as it was
//   FromRecord(record)        the same from the inflated snapshot record
//   getBatteryRam/setBatteryRam  the battery-backed cartridge RAM as bytes, for the front end to keep
#pragma once

#include "emulator/Joypad.h"
#include "emulator/MachineCallbacks.h"
#include "emulator/Options.h"
#include "emulator/apu/Apu.h"
#include "emulator/cartridge/Cartridge.h"
#include "emulator/cpu/Cpu.h"
#include "emulator/mappers/Mapper.h"
#include "emulator/ppu/Ppu.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace octopad {

class NES {
    friend class CompactState; // copies the fields of the compact machine state

  public:
    explicit NES(std::shared_ptr<Options> otherOpts);
    ~NES();
    NES(const NES&) = delete;
    NES& operator=(const NES&) = delete;

    std::optional<std::string> _romId; // resource name of the loaded image
    MachineCallbacks ui;
    std::shared_ptr<Options> opts; // shared with the front end, not copied
    std::unique_ptr<Cpu> cpu;
    std::unique_ptr<Apu> apu;
    std::unique_ptr<Ppu> ppu;
    std::unique_ptr<Mapper> mapper;    // null until the first load
    std::unique_ptr<Cartridge> rom;    // null until the first load
    std::array<Joypad, 2> controllers; // joypad 1 at index 0, joypad 2 at index 1
    float frameTime = 0;               // milliseconds per frame (integer division, 16 for 60)
    std::chrono::steady_clock::time_point lastFpsTime;
    int32_t fpsFrameCount = 0;                   // frames since lastFpsTime
    std::optional<std::vector<uint8_t>> romData; // the raw bytes of the image named _romId
    // The next pattern tile identity number. The image loader restarts it at 0 for the image's
    // tiles; the PPU's pattern-RAM tiles take the numbers after them. Each machine counts its
    // own, so machines in one process make the same snapshots as a lone one.
    int32_t tileIdCounter = 0;
    int32_t nextTileId() { return tileIdCounter++; }

    // Loads and starts an image by name. The image is parsed and checked and its mapper built
    // before anything of the running machine changes; on failure the machine is left exactly as
    // it was and the failure ("Not a valid NES ROM.", the unsupported-mapper message,
    // "NoMapper: Invalid ROM! Unable to load.") is raised.
    void loadROM(const std::string& aRomId);
    void reloadROM(bool aForce);
    void reset();

    void buttonDown(int32_t controller, int32_t button);
    void buttonUp(int32_t controller, int32_t button);
    void releaseAllButtons(int32_t controller); // at once, taps the game has not read yet too
    void zapperMove(int32_t x, int32_t y);
    void zapperFireDown();
    void zapperFireUp();
    int32_t getFPS(); // frames per whole second since the last call; 0 before a second passed
    void setFramerate(int32_t rate);
    // One video frame: CPU instructions, three PPU dots per CPU cycle, until the PPU's
    // end-of-frame countdown expires (the picture then goes to onFrame unless aIsSkip). Returns
    // at once, touching nothing, with no game loaded or after the game crashed.
    void frame(bool aIsSkip);

    // The machine snapshot: the snapshot record (name, mapper, CPU, APU and PPU records, then
    // the board's registers as an optional trailing record) compressed with raw DEFLATE. None
    // when no game is loaded or a record could not be built (logged).
    std::optional<std::vector<uint8_t>> ToBytes();
    // Restores a snapshot. Everything is inflated and decoded, then restored and range-checked
    // into new CPU, PPU, APU, image and mapper while the running ones are kept aside; they are
    // put back untouched unless all of that succeeded. A damaged, truncated or foreign snapshot,
    // or one whose game is not in the store, gives false and leaves the machine exactly as it
    // was. A snapshot of the running game uses the image already loaded. Never raises.
    bool FromBytes(std::span<const uint8_t> aData);
    // The same restore from the inflated snapshot record (what ToBytes compresses).
    bool FromRecord(std::span<const uint8_t> aRecord);
    // A record written by ToBytes ends with the CRC-32 of everything before it; a record whose
    // checksum does not match is refused as damaged (older records without one still load).
    // SealRecord writes that checksum over the last SNAPSHOT_CHECKSUM_BYTES of a record.
    static constexpr size_t SNAPSHOT_CHECKSUM_BYTES = 4;
    static void SealRecord(std::vector<uint8_t>& aRecord);
    // Whether an inflated record is whole: its parts' lengths fit, its game name is plain, and
    // its checksum (when it has one) matches. Restores nothing; for listings of saved states.
    static bool IsIntactRecord(std::span<const uint8_t> aRecord);
    // A snapshot names its game; the name is outside input (files get shared), so only a plain
    // resource name is accepted: no directory separators, no "..", no drive, no control
    // characters, at most MAX_GAME_NAME bytes.
    static constexpr size_t MAX_GAME_NAME = 255;
    static bool isPlainGameName(const std::string& aName);

    // Catch-up of the units that run behind the CPU: the sound unit to the CPU's cycle, the
    // picture unit to its dots (three per cycle), never across one of its events in one call.
    // Sets frameEnded when the picture unit's frame ended on the way. catchUpPicture brings the
    // picture unit alone (for its registers and the board's): the sound unit is called only at
    // its own registers, its events and the frame's end, so its calls do not depend on how
    // often the program touches the other units.
    void catchUp() {
        catchUpSound();
        catchUpPicture();
    }
    void catchUpPicture();
    void catchUpSound();
    // The CPU cycle by which the picture unit will have ended its current line.
    int64_t lineEndCycle() const { return (ppuDots + Ppu::DOTS_PER_LINE - ppu->curX + 2) / 3; }
    // The picture unit's next event again, after a register write that may have moved it.
    void eventsChanged() {
        ppu->settleLine();
        ppuEventDot = ppuDots + ppu->dotsToEvent();
        ppuEventCycle = (ppuEventDot + 2) / 3;
    }
    // The CPU cycle at which a unit has its next event (a picture line's end or the frame's end,
    // a sound unit event): the CPU calls catchUp there.
    int64_t unitEventCycle() const { return std::min(ppuEventCycle, soundEventCycle()); }
    int64_t pictureEventCycle() const { return ppuEventCycle; }
    int64_t soundEventCycle() const {
        const int64_t d = apu->cyclesToNextEvent();
        return apuCycle + (d < 1 ? 1 : d);
    }
    // No DMC fetch request comes before this CPU cycle.
    int64_t dmcRequestCycle() const {
        const int64_t d = apu->cyclesToDmcRequest();
        return apuCycle + (d < 1 ? 1 : d);
    }
    bool frameEnded = false; // the picture unit ended a frame since frame() began

    // Frames that must not reach the front end (run ahead, replayed by rewind): while quiet is
    // set, no sound sample, status text or battery write goes to the callbacks (the picture
    // follows frame()'s aIsSkip); the machine runs exactly as it would otherwise.
    bool quiet = false;
    // While set, the game reads these buttons (bit n = Joypad button n, per joypad) instead of
    // the joypads, and the joypads' taps wait for the next frame that reads them.
    std::optional<std::array<uint8_t, 2>> replayButtons;
    // The buttons the joypads hold now as such bits (a replay of this moment).
    std::array<uint8_t, 2> heldButtons() const {
        return {controllers[0].heldBits(), controllers[1].heldBits()};
    }
    // A snapshot's catch-up record refuses a lag above a frame's cycles (with room to spare).
    static constexpr int32_t MAX_UNIT_LAG = 0x10000;

    // The cartridge RAM at $6000-$7FFF of a board with a battery (header byte 6 bit 1), so a
    // front end can keep it across runs: 8192 bytes, empty without a battery or a game.
    static constexpr size_t BATTERY_RAM_SIZE = 0x2000;
    std::vector<uint8_t> getBatteryRam() const;
    // Puts kept battery RAM back (after loadROM); false, changing nothing, without a battery
    // board or for data of another size.
    bool setBatteryRam(std::span<const uint8_t> aData);

  private:
    bool soundOn = true;       // the sound unit mixes output pairs (Options::emulateSound, read once a frame)
    bool skipFrame = false;    // the frame being run prepares no picture
    int64_t apuCycle = 0;      // the CPU cycle the sound unit has run to
    int64_t ppuDots = 0;       // the dots the picture unit has run since power-on
    int64_t ppuEventCycle = 0; // the CPU cycle of the picture unit's next event
    int64_t ppuEventDot = 0;   // the dot count by which the picture unit has run its next event
    void writeCatchUpState(RecordWriter& w) const;
    void readCatchUpState(RecordReader& r);
    struct SnapshotParts;
    static bool decodeSnapshot(std::span<const uint8_t> aRecord, SnapshotParts& aParts);
    // Loads the snapshot's game (or, with aImageLoaded, starts a new mapper on the image in rom)
    // and restores the records into the components; false or an exception when one refuses.
    bool restoreParts(const SnapshotParts& aParts, bool aImageLoaded);
    // Powers up the image just placed in rom and mapper and loads its trainer.
    void startImage();
    void relinkTiles();
    void resetComponents();
    void powerUp(bool keepCartRam);
};

} // namespace octopad
