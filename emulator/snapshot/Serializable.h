// A component that takes part in a machine snapshot: its state as one byte record and back.
// Records are written and read with RecordCodec, field by field in a fixed order.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace octopad {

class Serializable {
  public:
    virtual ~Serializable() = default;

    // The record, or none when building it failed (the failure has been logged).
    virtual std::optional<std::vector<uint8_t>> ToBytes() = 0;
    // Restores from a record; false on any failure (logged). A component checks what it read
    // before it changes itself, so a refused record leaves it as it was.
    virtual bool FromBytes(std::span<const uint8_t> aData) = 0;
};

} // namespace octopad
