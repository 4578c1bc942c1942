// Text helpers. Standard library only.
#pragma once

#include <cstdint>
#include <string_view>

namespace octopad {

class TextToInt {
  public:
    // aStringValue as a signed 32-bit decimal integer (surrounding blanks and a leading + or -
    // allowed), or aDefaultValue when it is not one or does not fit in 32 bits.
    static int32_t ToInt(std::string_view aStringValue, int32_t aDefaultValue) noexcept;
};

} // namespace octopad
