// SHA-1 as Base64 against the FIPS 180 / RFC 3174 test vectors.
#include "common/extras/Sha1Digest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace octopad {
namespace {

std::vector<uint8_t> BytesOf(const std::string& aText) {
    return {aText.begin(), aText.end()};
}

TEST(Sha1DigestTest, Sha1VectorsAsBase64) {
    // Digests from RFC 3174 section 7.3, written here in Base64.
    EXPECT_EQ(Sha1Digest::Hash(BytesOf("abc")), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0="); // a9993e36...d89d
    EXPECT_EQ(Sha1Digest::Hash(BytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "hJg+RBw70m66rkqh+VEp5eVGcPE="); // 84983e44...e546 70f1
    EXPECT_EQ(Sha1Digest::Hash(std::vector<uint8_t>{}), "2jmj7l5rSw0yVb/vlWAYkK/YBwk="); // da39a3ee...0709
    std::vector<uint8_t> million(1000000, 'a');
    EXPECT_EQ(Sha1Digest::Hash(million), "NKqXPNTE2qT2Husr260nMWU0AW8="); // 34aa973c...016f
}

TEST(Sha1DigestTest, IntegersHashTheirLittleEndianBytes) {
    // 0x64636261 is "abcd" read little-endian; a negative value hashes its two's complement.
    EXPECT_EQ(Sha1Digest::Hash(std::vector<int32_t>{0x64636261}), Sha1Digest::Hash(BytesOf("abcd")));
    EXPECT_EQ(Sha1Digest::Hash(std::vector<int32_t>{-2}),
              Sha1Digest::Hash(std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Sha1Digest::Hash(std::vector<int32_t>{}), Sha1Digest::Hash(std::vector<uint8_t>{}));
}

} // namespace
} // namespace octopad
