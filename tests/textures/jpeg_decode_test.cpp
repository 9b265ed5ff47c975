// The JPEG reader's pure half: orientation, grey and progressive files, and the failures
// libjpeg reports instead of ending the program, including hostile headers.
#include <gtest/gtest.h>

#include <algorithm>

#include "textures/TextureDecode.h"
#include "textures/TextureFixtures.h"

namespace {

// The largest gap in a single channel, not a sum, so a tolerance such as 8 bounds red, green, blue
// and alpha separately. The byte channels are promoted to int before subtracting, so a negative
// gap reaches std::abs intact.
int MaxDifference(Rgba a, Rgba b) {
    return std::max(
        {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

Rgba PixelAt(const TextureImage& image, int x, int y) {
    // Works for tightly packed rows of 4 bytes per pixel, with y = 0 the first row stored. In a
    // picture 32 wide, pixel (2, 13) starts at byte (13 * 32 + 2) * 4 = 1672. The coordinates are
    // not checked, so callers first make sure of the size.
    const uint8_t* p = image.pixels.data() + (std::size_t(y) * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(JpegDecode, BottomRowFirstRgbaWithAlpha255) {
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const Picture picture = Quadrants(32, 16);
        const std::string file =
            WriteJpeg({.width = 32, .height = 16, .progressive = progressive}, picture);
        const TextureDecode decoded = DecodeJpeg(Bytes(file), "floor.jpg");
        ASSERT_TRUE(decoded.image);
        const TextureImage& image = *decoded.image;
        EXPECT_EQ(image.width, 32);
        EXPECT_EQ(image.height, 16);
        EXPECT_EQ(image.components, 4);
        // Fatal, because the reads below index into these 2048 bytes.
        ASSERT_EQ(image.pixels.size(), 32u * 16u * 4u);
        // One point in each quarter, two pixels in from the corners. The points mirror each other
        // (15 - 2 = 13, 31 - 2 = 29), so a picture stored top row first would show at (2, 2) the
        // colour meant for (2, 13). The tolerance of 8 allows for JPEG's loss.
        for (auto [x, y] : {std::pair{2, 2}, {29, 2}, {2, 13}, {29, 13}}) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_LE(MaxDifference(PixelAt(image, x, y), picture(x, y)), 8);
        }
        // Alpha sits at bytes 3, 7, 11 and so on. ASSERT stops at the first wrong one instead of
        // reporting up to 512.
        for (std::size_t alpha = 3; alpha < image.pixels.size(); alpha += 4)
            ASSERT_EQ(image.pixels[alpha], 255);
    }
}

TEST(JpegDecode, GreyFileGivesGreyPixels) {
    const Picture ramp = [](int x, int y) {
        // The largest value is 15 * 8 + 7 = 127, so the cast to a byte loses nothing.
        const uint8_t v = uint8_t(x * 8 + y);
        return Rgba{v, v, v, 255};
    };
    const TextureDecode decoded =
        DecodeJpeg(Bytes(WriteJpeg({.width = 16, .height = 8, .grey = true}, ramp)), "g.jpg");
    ASSERT_TRUE(decoded.image);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            const Rgba pixel = PixelAt(*decoded.image, x, y);
            // Equality is exact here, as one grey sample fills all three colours; compression may
            // only move the shared value, which the next check allows for.
            EXPECT_TRUE(pixel.r == pixel.g && pixel.g == pixel.b && pixel.a == 255);
            EXPECT_LE(MaxDifference(pixel, ramp(x, y)), 4);
        }
    }
}

TEST(JpegDecode, UnreadableHeaderGivesTheLoadMessage) {
    const std::string message = "Couldn't load JPG - \"C:\\textures\\x.jpg\"";
    const std::string jpeg = WriteJpeg({}, Quadrants(16, 16));
    // The last case ends six bytes from the start of the frame header's marker: marker 2, length
    // 2, precision 1 and the first of the two height bytes. None of these files gets as far as a
    // picture size, so the message carries no cause after the name.
    const std::string cases[] = {
        "",
        WriteBmp({.width = 4, .height = 4}, DistinctPixel),  // a BMP named x.jpg
        jpeg.substr(0, 2),
        jpeg.substr(0, FindMarker(jpeg, 0xC0) + 6),
    };
    for (const std::string& file : cases) {
        const TextureDecode decoded = DecodeJpeg(Bytes(file), "C:\\textures\\x.jpg");
        EXPECT_FALSE(decoded.image);
        ASSERT_TRUE(decoded.message);
        EXPECT_EQ(decoded.message->text, message);
        EXPECT_EQ(decoded.message->caption, "BMP Unit");
    }
}

TEST(JpegDecode, CorruptDataAfterTheHeaderReportsLibjpegsCause) {
    // The scan names Huffman tables 3, which no DHT defined: libjpeg fails once decoding
    // starts, after a good header.
    std::string file = WriteJpeg({}, Quadrants(16, 16));
    const std::size_t sos = FindMarker(file, 0xDA);
    // Needed before the write below: npos + 6 would wrap round to 5 and change a byte near the
    // start of the file.
    ASSERT_NE(sos, std::string::npos);
    // From the marker: 2 bytes of marker, 2 of length, 1 component count, 1 component id, then
    // this byte, whose high half picks the DC table and low half the AC table.
    file[sos + 6] = char(0x33);
    const TextureDecode decoded = DecodeJpeg(Bytes(file), "x.jpg");
    EXPECT_FALSE(decoded.image);
    ASSERT_TRUE(decoded.message);
    EXPECT_EQ(decoded.message->text,
              "Couldn't load JPG - \"x.jpg\": Huffman table 0x03 was not defined");
    EXPECT_EQ(decoded.message->caption, "BMP Unit");
}

TEST(JpegDecode, TruncatedDataStillLoadsAsLibjpegIntends) {
    // A premature end is a warning in libjpeg: the rest of the picture comes out flat.
    const std::string file = WriteJpeg({.width = 64, .height = 64}, DistinctPixel);
    // The cut has to fall in the scan data. One inside the header would be refused, as in the last
    // case of UnreadableHeaderGivesTheLoadMessage.
    const TextureDecode decoded = DecodeJpeg(Bytes(file.substr(0, file.size() * 2 / 3)), "t.jpg");
    EXPECT_TRUE(decoded.image);
}

TEST(JpegDecode, HostileFilesAreRefusedBeforeTheyCostMemoryOrTime) {
    const std::string baseline = WriteJpeg({.width = 16, .height = 16}, Quadrants(16, 16));
    // Full chroma matters to the memory case below. At 8000 x 8000, three full-size components of
    // 2-byte coefficients need 384 million bytes; with chroma halved both ways it would be 192
    // million, under the limit.
    const std::string progressive = WriteJpeg(
        {.width = 16, .height = 16, .progressive = true, .fullChroma = true}, Quadrants(16, 16));

    // Many scans: the last scan of a progressive file repeated until it holds 600.
    std::string manyScans = progressive;
    {
        std::size_t lastScan = 0;
        // Steps from one start-of-scan marker to the next and remembers the last. Compressed data
        // cannot imitate the marker, since JPEG follows an FF data byte with 00.
        for (std::size_t at = FindMarker(manyScans, 0xDA); at != std::string::npos;) {
            lastScan = at;
            const std::size_t next = manyScans.find("\xFF\xDA", at + 2);
            at = next;
        }
        // The file's last two bytes are the end-of-image marker. The copies go in before it, as a
        // decoder stops reading there.
        const std::size_t eoi = manyScans.size() - 2;
        const std::string scan = manyScans.substr(lastScan, eoi - lastScan);
        std::string repeated;
        for (int i = 0; i < 600; ++i) repeated += scan;
        manyScans.insert(eoi, repeated);
    }

    struct Case {
        const char* name;
        std::string file;
        std::string cause;
    };
    // Only the claimed size grows; the pixel data is still that of a 16 x 16 picture. 65500 is the
    // largest side libjpeg itself accepts, so the refusal has to come from the reader's own limit.
    const Case cases[] = {
        {"65500 x 65500 claimed", WithClaimedSize(baseline, 65500, 65500),
         "Image too large (65500 x 65500 pixels)"},
        {"over the decoded-size limit", WithClaimedSize(baseline, 20000, 20000),
         "Image too large (20000 x 20000 pixels)"},
        // Padded past the least a file of that size must hold, so that the memory limit is
        // what refuses it.
        {"progressive buffer over the memory limit",
         WithClaimedSize(progressive, 8000, 8000) + std::string(600000, '\0'),
         "Image needs more than 320 MB of working memory"},
        {"600 scans", manyScans, "Too many progressive scans (over 500)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextureDecode decoded = DecodeJpeg(Bytes(c.file), "big.jpg");
        EXPECT_FALSE(decoded.image);
        ASSERT_TRUE(decoded.message);
        // These refusals come after a readable header, so the cause follows the quoted name.
        EXPECT_EQ(decoded.message->text, "Couldn't load JPG - \"big.jpg\": " + c.cause);
        EXPECT_EQ(decoded.message->caption, "BMP Unit");
    }
}

}  // namespace
