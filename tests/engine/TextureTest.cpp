// Raw A,R,G,B upload, PNG encoding and decoding, and refusal of what is not a sane picture.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cstring>

#include "common/Log.h"
#include "engine/Texture.h"

using namespace octopad::engine;
using octopad::Log;

namespace {

// A PNG header (signature and IHDR) claiming the given size, with no picture data.
std::vector<uint8_t> PngClaiming(uint32_t aWidth, uint32_t aHeight) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 1;
    image.height = 1;
    image.format = PNG_FORMAT_RGBA;
    uint8_t px[4] = {1, 2, 3, 4};
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, px, 0, nullptr);
    std::vector<uint8_t> bytes(size);
    png_image_write_to_memory(&image, bytes.data(), &size, 0, px, 0, nullptr);
    // IHDR's width and height follow the 8-byte signature, the length and "IHDR".
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<uint8_t>(aWidth >> (24 - 8 * i));
        bytes[20 + i] = static_cast<uint8_t>(aHeight >> (24 - 8 * i));
    }
    // A correct chunk checksum, so only the size can make the decoder refuse it.
    const uLong crc = crc32(0L, bytes.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return bytes;
}

} // namespace

TEST(TextureTest, RawArgbUploadThenPngRoundTripIsPixelExact) {
    // The play screen's frame: 256 x 240, bytes A,R,G,B per pixel, top row first.
    const int w = 256, h = 240;
    std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<uint8_t>((i * 7919u) >> 3);
    for (size_t i = 0; i < raw.size(); i += 4)
        raw[i] = static_cast<uint8_t>(i % 5 == 0 ? 0x80 : 0xFF); // alpha
    Texture t(w, h);
    ASSERT_TRUE(t.LoadRawTextureData(raw));
    t.Apply();
    const uint32_t first =
        (uint32_t{raw[0]} << 24) | (uint32_t{raw[1]} << 16) | (uint32_t{raw[2]} << 8) | raw[3];
    EXPECT_EQ(t.GetPixel(0, 0), first);
    const size_t last = raw.size() - 4;
    EXPECT_EQ(t.GetPixel(w - 1, h - 1) & 0xFFFFFF,
              (uint32_t{raw[last + 1]} << 16) | (uint32_t{raw[last + 2]} << 8) | raw[last + 3]);

    const std::vector<uint8_t> png = t.EncodeToPNG();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    Texture back(1, 1);
    ASSERT_TRUE(back.LoadImage(png));
    EXPECT_EQ(back.Width(), w);
    EXPECT_EQ(back.Height(), h);
    EXPECT_EQ(back.Pixels(), t.Pixels());
    EXPECT_NE(Texture::Decode(png), nullptr);

    // Wrong lengths are refused and change nothing.
    EXPECT_FALSE(t.LoadRawTextureData(std::span<const uint8_t>(raw.data(), raw.size() - 4)));
    EXPECT_EQ(t.GetPixel(0, 0), first);
}

TEST(TextureTest, PixelArtShapesStayInsideTheirBounds) {
    Texture t(12, 10);
    t.FillRoundedRect(1, 1, 10, 8, 3, 0xFFFFFFFF);
    int lit = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool on = t.GetPixel(x, y) != 0;
            lit += on;
            if (x == 0 || y == 0 || x == 11 || y == 9) {
                EXPECT_FALSE(on) << x << "," << y;
            }
        }
    }
    EXPECT_FALSE(t.GetPixel(1, 1)) << "corners are cut";
    EXPECT_TRUE(t.GetPixel(4, 1)) << "edges are straight past the radius";
    EXPECT_TRUE(t.GetPixel(1, 4));
    EXPECT_LT(lit, 80);
    EXPECT_GT(lit, 70);
    // A circle off the edge is clipped, not a crash.
    t.FillCircle(-5, -5, 100, 0xFF000000);
    EXPECT_EQ(t.GetPixel(11, 9), 0xFF000000u);
}

TEST(TextureTest, DecodingRefusesWhatIsNotASanePicture) {
    Texture t(2, 2);
    t.SetPixel(1, 1, 0xFF112233);
    const std::vector<uint8_t> good = t.EncodeToPNG();
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    const std::string text = "slot3.save is not a picture";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", std::vector<uint8_t>(text.begin(), text.end())},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"truncated PNG", truncated},
        {"forged huge size", PngClaiming(100000, 100000)},
        {"forged zero size", PngClaiming(0, 5)},
    };
    for (const Case& c : cases) {
        Texture target(3, 3);
        target.Fill(0xFFABCDEF);
        EXPECT_FALSE(target.LoadImage(c.bytes)) << c.what;
        EXPECT_EQ(target.Width(), 3) << c.what << ": the texture is left as it was";
        EXPECT_EQ(target.GetPixel(2, 2), 0xFFABCDEFu) << c.what;
        EXPECT_EQ(Texture::Decode(c.bytes), nullptr) << c.what;
    }
    // The forged sizes pass the decoder's header checks: it is the engine's cap that refuses.
    std::string logged;
    Log::SetSink([&](const std::string& aLine) { logged += aLine + "\n"; });
    EXPECT_FALSE(Texture(1, 1).LoadImage(PngClaiming(Texture::kMaxSide + 1, 1)));
    Log::SetSink(nullptr);
    EXPECT_NE(logged.find("larger than the engine accepts"), std::string::npos) << logged;
}
