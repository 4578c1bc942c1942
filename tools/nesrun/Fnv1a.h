// 64-bit FNV-1a, the hash nesrun prints for a picture and for a run's sound: start from the
// offset basis, then for every byte xor it in and multiply by the prime. Bytes go in one at a
// time, so a hash can follow a stream (the sound) as well as cover a whole buffer (a picture).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace octopad {

class Fnv1a {
  public:
    static constexpr uint64_t OFFSET_BASIS = 0xcbf29ce484222325ULL;
    static constexpr uint64_t PRIME = 0x100000001b3ULL;

    void add(uint8_t aByte) { _value = (_value ^ aByte) * PRIME; }
    void add(const uint8_t* aBytes, size_t aCount) {
        for (size_t i = 0; i < aCount; ++i)
            add(aBytes[i]);
    }
    uint64_t value() const { return _value; }

    // "fnv1a64:" followed by 16 lower-case hex digits, as nesrun --hash prints it.
    static std::string text(uint64_t aHash);

  private:
    uint64_t _value = OFFSET_BASIS;
};

} // namespace octopad
