// Copies one stream into another in 32 KiB pieces. Standard library only.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

namespace octopad {

class StreamCopy {
  public:
    static constexpr size_t BUFFER_SIZE = 32768;

    // Reads until the input ends and writes everything read. True when the input was read to
    // its end without an error and the output took every byte; aCopied (if given) gets the count.
    static bool CopyTo(std::istream& aInput, std::ostream& aOutput, uint64_t* aCopied = nullptr);
};

} // namespace octopad
