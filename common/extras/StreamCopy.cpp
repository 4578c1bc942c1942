// Piecewise stream copy.
#include "common/extras/StreamCopy.h"

#include <array>

namespace octopad {

bool StreamCopy::CopyTo(std::istream& aInput, std::ostream& aOutput, uint64_t* aCopied) {
    std::array<char, BUFFER_SIZE> buffer;
    uint64_t copied = 0;
    bool ok = true;
    for (;;) {
        aInput.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = aInput.gcount();
        if (got <= 0) break;
        if (!aOutput.write(buffer.data(), got)) {
            ok = false;
            break;
        }
        copied += static_cast<uint64_t>(got);
        if (!aInput) break; // the short read at the end
    }
    // eof is the normal end; bad means the input failed part-way.
    if (aInput.bad()) ok = false;
    if (aCopied) *aCopied = copied;
    return ok && aOutput.good();
}

} // namespace octopad
