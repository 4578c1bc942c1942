// Base64 against the RFC 4648 test vectors, binary round trips and texts that must be refused.
#include "common/extras/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace octopad {
namespace {

// Iterators cannot form a list of bytes, so the braces pick the range constructor and copy each
// character.
std::vector<uint8_t> BytesOf(const std::string& aText) {
    return {aText.begin(), aText.end()};
}

TEST(Base64Test, Rfc4648Vectors) {
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    // Lengths 0 to 6 cover each remainder modulo 3: one byte left over gives "==", two give "=".
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64::Encode(BytesOf(plain)), encoded) << plain;
        EXPECT_EQ(Base64::Decode(encoded), BytesOf(plain)) << encoded;
    }
}

TEST(Base64Test, EveryByteValueAndLengthRoundTrips) {
    std::vector<uint8_t> data;
    for (int i = 0; i < 300; ++i) {
        std::string text = Base64::Encode(data);
        // Four characters for each started group of three bytes: 4 bytes give 4 * (6 / 3) = 8.
        ASSERT_EQ(text.size(), 4 * ((data.size() + 2) / 3));
        ASSERT_EQ(Base64::Decode(text), data) << data.size();
        // 167 is odd, so the first 256 steps yield every byte value once.
        data.push_back(static_cast<uint8_t>(i * 167 + 13));
    }
    // The two characters that differ from the URL-safe alphabet.
    EXPECT_EQ(Base64::Encode(std::vector<uint8_t>{0xFB, 0xFF}), "+/8=");
}

TEST(Base64Test, RefusesTextThatIsNotPaddedStandardBase64) {
    for (const char* bad : {"Zg", "Zg=", "Zm9", "Z===", "====", "Zg==Zg==", "Zm=v", "Zm9v\n", " Zm9v", "Zm9-",
                            "Zm9_", "Zm9v Zm9v", "Z*==", "=Zm9"}) {
        // Refusal is an empty optional, distinct from the empty vector that "" decodes to.
        EXPECT_FALSE(Base64::Decode(bad).has_value()) << '"' << bad << '"';
    }
}

} // namespace
} // namespace octopad
