// Standard Base64 text (RFC 4648, section 4: the + and / alphabet, with = padding), through
// OpenSSL. Used for byte-array preferences and hash texts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace octopad {

class Base64 {
  public:
    static std::string Encode(std::span<const uint8_t> aData);
    // None for text that is not padded standard Base64 (wrong length, a character outside the
    // alphabet, padding anywhere but the end). Blanks and line breaks are not accepted either.
    static std::optional<std::vector<uint8_t>> Decode(std::string_view aText);
};

} // namespace octopad
