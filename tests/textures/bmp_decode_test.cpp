// The BMP reader's pure half: the classic 24-bit reading, the other kinds editors write, and
// files that must be refused without reading past their end.
#include <gtest/gtest.h>

#include "textures/TextureDecode.h"
#include "textures/TextureFixtures.h"

namespace {

// Decodes a file that should load. The expectations here do not end the test, so a file that is
// refused yields an empty TextureImage and the caller's own checks then fail, instead of an empty
// optional being dereferenced.
TextureImage DecodeImage(const std::string& file) {
    TextureDecode decoded = DecodeBmp(Bytes(file), "wall.bmp");
    // The streamed text is evaluated when the expectation fails, which is exactly when a message
    // exists, so the dereference needs no check of its own.
    EXPECT_FALSE(decoded.message) << decoded.message->text;
    EXPECT_TRUE(decoded.image);
    return decoded.image ? *decoded.image : TextureImage{};
}

// Decodes a file that should be refused and returns the message text for the caller to compare.
// The caption is checked here, so the case tables need not repeat it.
std::string MessageOf(const std::string& file) {
    TextureDecode decoded = DecodeBmp(Bytes(file), "wall.bmp");
    EXPECT_FALSE(decoded.image);
    // The placeholder matches no expected text, so a missing message shows up as a readable
    // mismatch.
    if (!decoded.message) return "(no message)";
    EXPECT_EQ(decoded.message->caption, "BMP Unit");
    return decoded.message->text;
}

// Overwrites four bytes in place, lowest byte first as PutU32 writes them. The file keeps its
// length, so a changed header field can contradict the data that follows it. The offset must lie
// inside the file.
void SetU32(std::string& file, std::size_t offset, uint32_t value) {
    std::string bytes;
    PutU32(bytes, value);
    file.replace(offset, 4, bytes);
}

TEST(BmpDecode, ImageSizeZeroReadsWidthTimesHeightTimesThreeFromByte54) {
    const std::string file = WriteBmp({.width = 64, .height = 32}, DistinctPixel);
    // Rows of 64 x 3 = 192 bytes are already a multiple of 4, so width x height x 3 = 6144 is the
    // padded size too.
    ASSERT_EQ(file.size(), 54u + 6144u);
    const TextureImage image = DecodeImage(file);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.components, 3);
    EXPECT_EQ(image.rowAlignment, 4);
    EXPECT_EQ(image.pixels, ExpectedPixels(64, 32, 3, 4, DistinctPixel));
}

TEST(BmpDecode, ClassicFileReadsRightAfterTheColourTableNotAtTheDataOffset) {
    std::string file = WriteBmp({.width = 4, .height = 3, .coloursUsed = 2}, DistinctPixel);
    // Two table entries of 4 bytes move the pixels from byte 54 to byte 62; the three rows of 12
    // bytes make the other 36.
    ASSERT_EQ(file.size(), 62u + 36u);
    SetU32(file, 10, 0);  // the classic reading never looks at the data offset
    EXPECT_EQ(DecodeImage(file).pixels, ExpectedPixels(4, 3, 3, 4, DistinctPixel));
}

TEST(BmpDecode, OddWidthSwapsEveryPixelAndLeavesThePaddingAsInTheFile) {
    const std::string file = WriteBmp({.width = 3, .height = 2}, DistinctPixel, 0xAB);
    const TextureImage image = DecodeImage(file);
    // Each row is 9 bytes of colour and 3 of padding, so two rows make 24.
    ASSERT_EQ(image.pixels.size(), 24u);
    PixelBuffer expected = ExpectedPixels(3, 2, 3, 4, DistinctPixel);
    // ExpectedPixels leaves padding at zero, so bytes 9 to 11 and 21 to 23 are set to the file's
    // filler by hand. Anything else there means the red and blue swap ran past the third pixel.
    for (std::size_t row = 0; row < 2; ++row)
        for (std::size_t pad = 9; pad < 12; ++pad) expected[row * 12 + pad] = 0xAB;
    EXPECT_EQ(image.pixels, expected);
}

TEST(BmpDecode, ImageSizeFieldTooSmallStillReadsWholePaddedRows) {
    // Image size 0 gives 9 x 2 bytes for rows of 12; a field of 1 is smaller still. The file
    // holds the padded rows, so the picture comes out whole.
    for (uint32_t imageSize : {0u, 1u}) {
        // Stopping after the 18 bytes that 9 x 2 gives would end six bytes into the second stored
        // row, which is the top one.
        const std::string file =
            WriteBmp({.width = 3, .height = 2, .imageSize = imageSize}, DistinctPixel);
        EXPECT_EQ(DecodeImage(file).pixels, ExpectedPixels(3, 2, 3, 4, DistinctPixel));
    }
}

TEST(BmpDecode, KindsEditorsWriteAreReadByHeaderSizeAndDataOffset) {
    struct Case {
        const char* name;
        BmpLayout layout;
    };
    // Each entry departs from the classic layout in height sign, header length or depth. The masks
    // follow a 40-byte header but are part of a longer one, so the 124-byte bit-field entry leaves
    // bitFieldMasks unset.
    const Case cases[] = {
        {"24-bit top-down", {.width = 5, .height = -3}},
        {"24-bit, 124-byte header", {.width = 5, .height = 3, .infoSize = 124}},
        {"24-bit, 108-byte header, top-down", {.width = 3, .height = -4, .infoSize = 108}},
        {"32-bit plain", {.width = 3, .height = 2, .bits = 32}},
        {"32-bit bit fields after a 40-byte header",
         {.width = 3, .height = 2, .bits = 32, .compression = 3, .bitFieldMasks = true}},
        {"32-bit bit fields, 124-byte header, top-down",
         {.width = 4, .height = -3, .bits = 32, .infoSize = 124, .compression = 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextureImage image = DecodeImage(WriteBmp(c.layout, DistinctPixel));
        // A negative height marks the stored row order; the decoded picture is bottom-up either
        // way, so the expectation takes the height without its sign.
        const int height = c.layout.height < 0 ? -c.layout.height : c.layout.height;
        EXPECT_EQ(image.components, 3);  // BMP textures keep three components
        EXPECT_EQ(image.pixels, ExpectedPixels(c.layout.width, height, 3, 4, DistinctPixel));
    }
}

TEST(BmpDecode, EightBitColourTableIsLookedUp) {
    for (uint32_t coloursUsed : {0u, 5u}) {
        SCOPED_TRACE(coloursUsed);
        // A colour count of 0 stands for the full 256 entries, as in WriteBmp.
        const int entries = coloursUsed ? int(coloursUsed) : 256;
        for (int32_t height : {3, -3}) {
            const TextureImage image = DecodeImage(
                WriteBmp({.width = 5, .height = height, .bits = 8, .coloursUsed = coloursUsed},
                         DistinctPixel));
            // For 8 bits WriteBmp stores indices and ignores the picture it is given, so the
            // expected colours come from the table. With 5 entries, pixel (4, 2) has index 8 % 5 =
            // 3.
            const Picture looked = [entries](int x, int y) {
                return PaletteColour(PaletteIndex(x, y, entries));
            };
            EXPECT_EQ(image.pixels, ExpectedPixels(5, 3, 3, 4, looked));
        }
    }
}

TEST(BmpDecode, FilesThatCannotBeUsedGiveTheirMessage) {
    // 54 bytes of headers and four rows of 12 make 102 bytes, the size that the changed fields
    // below are measured against.
    const std::string good = WriteBmp({.width = 4, .height = 4}, DistinctPixel);
    // Works on a copy, so each case differs from the good file in one field.
    auto with = [&](std::size_t offset, uint32_t value) {
        std::string file = good;
        SetU32(file, offset, value);
        return file;
    };
    struct Case {
        const char* name;
        std::string file;
        const char* message;
    };
    // Some values are chosen for the arithmetic they provoke. 0x40000001 table entries of 4 bytes
    // wrap to 4 in 32 bits and would seem to fit, and the height 0x80000000 has no positive 32-bit
    // counterpart. Writing 1 at offset 28 sets the bit count and leaves the compression field
    // after it at 0.
    const Case cases[] = {
        {"empty", "", "Error reading bitmap header"},
        {"shorter than the headers", good.substr(0, 53), "Error reading bitmap header"},
        {"ends inside the pixel data", good.substr(0, good.size() - 1),
         "Error reading bitmap data"},
        {"colour table cut short", with(46, 100), "Error reading palette"},
        {"colour count that overflows 32 bits", with(46, 0x40000001), "Error reading palette"},
        {"image size beyond the file", with(34, 0x7FFFFFFF), "Error reading bitmap data"},
        {"image size 0xFFFFFFFF", with(34, 0xFFFFFFFF), "Error reading bitmap data"},
        {"rows without their padding",
         WriteBmp({.width = 3, .height = 4}, DistinctPixel).substr(0, 54 + 36),
         "Error reading bitmap data"},
        {"huge picture in a small file", with(18, 65535) /* width */, "Error reading bitmap data"},
        {"negative width", with(18, uint32_t(-4)), "Unsupported bitmap size"},
        {"width over 65535", with(18, 65536), "Unsupported bitmap size"},
        {"height over 65535 top-down", with(22, uint32_t(-65536)), "Unsupported bitmap size"},
        {"most negative height", with(22, 0x80000000u), "Unsupported bitmap size"},
        {"run-length compressed",
         WriteBmp({.width = 4, .height = 4, .bits = 8, .compression = 1}, DistinctPixel),
         "Unsupported bitmap format"},
        {"compressed 24-bit", with(30, 1), "Unsupported bitmap format"},
        {"16 bits per pixel", WriteBmp({.width = 4, .height = 2, .bits = 16}, DistinctPixel),
         "Unsupported bitmap format"},
        {"1 bit per pixel", with(28, 1), "Unsupported bitmap format"},
        {"12-byte header", with(14, 12), "Unsupported bitmap format"},
        {"header longer than the file", with(14, 0xFFFFFFF0), "Error reading bitmap header"},
        {"bit fields in another order",
         [] {
             std::string file = WriteBmp(
                 {.width = 2, .height = 2, .bits = 32, .compression = 3, .bitFieldMasks = true},
                 DistinctPixel);
             // The masks start at byte 54, after the 40-byte header, 4 bytes each. Exchanging the
             // first and third swaps red and blue while green at 58 stays.
             SetU32(file, 54, 0x000000FF);
             SetU32(file, 62, 0x00FF0000);
             return file;
         }(),
         "Unsupported bitmap format"},
        {"8-bit table over 256 entries",
         WriteBmp({.width = 4, .height = 2, .bits = 8, .coloursUsed = 300}, DistinctPixel),
         "Error reading palette"},
        {"8-bit table beyond the file",
         WriteBmp({.width = 4, .height = 2, .bits = 8}, DistinctPixel).substr(0, 300),
         "Error reading palette"},
        {"top-down data offset past the end",
         [] {
             // The height is negative because a classic bottom-up file ignores its data offset, so
             // the bad value would go unnoticed there.
             std::string file = WriteBmp({.width = 4, .height = -2}, DistinctPixel);
             SetU32(file, 10, 0xFFFFFF00);
             return file;
         }(),
         "Error reading bitmap data"},
        {"top-down data cut short",
         WriteBmp({.width = 4, .height = -2}, DistinctPixel).substr(0, 60),
         "Error reading bitmap data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageOf(c.file), c.message);
    }
}

TEST(BmpDecode, NoPixelsGiveAnEmptyImage) {
    // A width or height of 0 makes a texture object without an image, as MakeTexture's
    // mipmap build refuses it; the decoder only has to hand over no pixels.
    const TextureImage image = DecodeImage(WriteBmp({.width = 0, .height = 5}, DistinctPixel));
    EXPECT_EQ(image.width, 0);
    // The height survives although no pixel bytes exist, so emptiness has to be judged by both
    // sides or by the buffer.
    EXPECT_EQ(image.height, 5);
    EXPECT_TRUE(image.pixels.empty());
}

}  // namespace
