// Hostile texture files: headers that promise more than the file holds, pictures too large to
// decode, endless progressive scans, colour spaces the reader cannot convert. Each is refused
// with the reader's message before it costs memory out of proportion to the file, or loaded.
#include <gtest/gtest.h>

#include <chrono>

#include "TextureFixtures.h"
#include "support/TestSupport.h"

namespace {

// A progressive file whose last scan is repeated until it holds `scans` more.
std::string WithRepeatedLastScan(std::string file, int scans) {
    std::size_t lastScan = 0;
    for (std::size_t at = FindMarker(file, 0xDA); at != std::string::npos;
         at = file.find("\xFF\xDA", at + 2))
        lastScan = at;
    const std::size_t eoi = file.size() - 2;
    const std::string scan = file.substr(lastScan, eoi - lastScan);
    std::string repeated;
    for (int i = 0; i < scans; ++i) repeated += scan;
    file.insert(eoi, repeated);
    return file;
}

struct HostileCase {
    const char* name;
    std::string file;
    TextureDecode (*decode)(std::span<const uint8_t>, const std::string&);
    std::string message;
    const char* caption;
};

TEST(HostileTextures, PromisesBeyondTheFileAreRefusedWithTheReadersMessage) {
    const std::string bmp = WriteBmp({.width = 4, .height = 4}, DistinctPixel);
    std::string classicBmp = bmp;  // 24-bit, 40-byte header: read from after the colour table
    classicBmp.replace(18, 8, "\x60\xEA\0\0\x60\xEA\0\0", 8);  // 60000 x 60000
    std::string topDownBmp = WriteBmp({.width = 4, .height = -4, .bits = 8}, DistinctPixel);
    topDownBmp.replace(18, 8, "\xFF\xFF\0\0\x01\0\xFF\xFF", 8);  // 65535 x -65535
    std::string tga = WriteTga({.width = 4, .height = 2, .depth = 32}, DistinctPixel);
    tga.replace(12, 4, "\xFF\xFF\xFF\xFF", 4);  // 65535 x 65535
    const std::string baseline = WriteJpeg({.width = 16, .height = 16}, Quadrants(16, 16));
    const std::string progressive = WriteJpeg(
        {.width = 16, .height = 16, .progressive = true, .fullChroma = true}, Quadrants(16, 16));
    const std::string jpegLoad = "Couldn't load JPG - \"h.jpg\": ";

    const HostileCase cases[] = {
        {"BMP 60000 x 60000 in 102 bytes", classicBmp, DecodeBmp, "Error reading bitmap data",
         "BMP Unit"},
        {"8-bit top-down BMP 65535 x 65535", topDownBmp, DecodeBmp, "Error reading bitmap data",
         "BMP Unit"},
        {"TGA 65535 x 65535 in 50 bytes", tga, DecodeTga, "Couldn't read file \"h.tga\".",
         "TGA File Error"},
        {"JPEG claiming 65500 x 65500", WithClaimedSize(baseline, 65500, 65500), DecodeJpeg,
         jpegLoad + "Image too large (65500 x 65500 pixels)", "BMP Unit"},
        {"baseline JPEG claiming 8000 x 8000", WithClaimedSize(baseline, 8000, 8000), DecodeJpeg,
         jpegLoad + "File too short for 8000 x 8000 pixels", "BMP Unit"},
        {"arithmetic-coded JPEG of 221 bytes claiming 65032 x 2364",
         ReadWholeFile(TARVIK_TEST_SOURCE_DIR
                       "/fuzz/corpus/jpeg/regression-arithmetic-claims-2364x65032"),
         DecodeJpeg, jpegLoad + "Image too large (65032 x 2364 pixels)", "BMP Unit"},
        {"progressive JPEG claiming 8000 x 8000", WithClaimedSize(progressive, 8000, 8000),
         DecodeJpeg, jpegLoad + "File too short for 8000 x 8000 pixels", "BMP Unit"},
        {"progressive JPEG of 5000 scans", WithRepeatedLastScan(progressive, 5000), DecodeJpeg,
         jpegLoad + "Too many progressive scans (over 500)", "BMP Unit"},
        {"CMYK JPEG", WriteJpeg({.cmyk = true}, Quadrants(16, 16)), DecodeJpeg,
         jpegLoad + "Unsupported color conversion request", "BMP Unit"},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.decode == DecodeTga ? "h.tga" : "h.jpg";
        const TextureDecode decoded = c.decode(Bytes(c.file), name);
        EXPECT_FALSE(decoded.image);
        ASSERT_TRUE(decoded.message);
        EXPECT_EQ(decoded.message->text, c.message);
        EXPECT_EQ(decoded.message->caption, c.caption);
    }
}

TEST(HostileTextures, JpegsThatCodeTheirPictureStillLoad) {
    // A flat picture codes in very few bits per block, but never fewer than the floor; a file
    // cut short keeps loading as long as it could hold its picture.
    const auto flat = [](int, int) { return Rgba{90, 90, 90}; };
    const std::string flatLarge = WriteJpeg({.width = 1024, .height = 1024, .quality = 50}, flat);
    const std::string flatProgressive =
        WriteJpeg({.width = 1024, .height = 1024, .progressive = true, .quality = 50}, flat);
    const std::string distinct = WriteJpeg({.width = 256, .height = 256}, DistinctPixel);
    for (const std::string& file :
         {flatLarge, flatProgressive, distinct.substr(0, distinct.size() / 2)}) {
        const TextureDecode decoded = DecodeJpeg(Bytes(file), "ok.jpg");
        ASSERT_TRUE(decoded.image) << decoded.message->text;
        EXPECT_FALSE(decoded.message);
    }
}

}  // namespace
