// Integer parsing with a default, over std::from_chars.
#include "common/extras/TextToInt.h"

#include <charconv>

namespace octopad {

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
} // namespace

int32_t TextToInt::ToInt(std::string_view aStringValue, int32_t aDefaultValue) noexcept {
    std::string_view text = aStringValue;
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    // from_chars takes a minus sign but not a plus sign.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    if (text.empty()) return aDefaultValue;
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size()) return aDefaultValue;
    return value;
}

} // namespace octopad
