// The TGA reader's pure half: 24 and 32 bits, the image-ID field, the origin bit, and the
// files it refuses with its messages.
#include <gtest/gtest.h>

#include "textures/TextureDecode.h"
#include "textures/TextureFixtures.h"

namespace {

// Each row writes a TGA from the DistinctPixel pattern, decodes it and compares with pixels built
// from the same pattern, so rows in the wrong order, swapped channels or a misjudged ID field show
// up as a mismatch.
TEST(TgaDecode, ReadsRowsInOrderWithRedAndBlueExchanged) {
    struct Case {
        const char* name;
        TgaLayout layout;
        // The alignment expected follows from the row's bytes: 8 pixels of 3 bytes make 24, a
        // multiple of 4, so 4; 5 pixels make 15, so 1; 3 pixels of 4 bytes make 12, so 4.
        int alignment;
    };
    const Case cases[] = {
        {"24-bit, rows a multiple of 4 bytes", {.width = 8, .height = 4}, 4},
        {"24-bit 5 wide: unpadded rows, alignment 1", {.width = 5, .height = 3}, 1},
        {"32-bit keeps alpha", {.width = 3, .height = 2, .depth = 32}, 4},
        {"image ID skipped", {.width = 4, .height = 2, .idLength = 7}, 4},
        {"top-left origin", {.width = 5, .height = 3, .topLeftOrigin = true}, 1},
        {"32-bit, top-left origin, image ID",
         {.width = 3, .height = 4, .depth = 32, .idLength = 255, .topLeftOrigin = true},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextureDecode decoded = DecodeTga(Bytes(WriteTga(c.layout, DistinctPixel)), "a.tga");
        // Fatal, because the checks below dereference the image; a failure here also ends the test
        // before the remaining rows.
        ASSERT_TRUE(decoded.image);
        const int components = c.layout.depth / 8;
        EXPECT_EQ(decoded.image->components, components);
        EXPECT_EQ(decoded.image->rowAlignment, c.alignment);
        EXPECT_EQ(decoded.image->pixels, ExpectedPixels(c.layout.width, c.layout.height, components,
                                                        c.alignment, DistinctPixel));
    }
}

// The table also fixes the order of the checks: type 1 with a colour map is refused for its type,
// so the type is judged before the colour map.
TEST(TgaDecode, FilesThatCannotBeUsedGiveTheirMessage) {
    const std::string name = "C:\\scene\\glass.tga";
    const std::string loadPrefix = "Couldn't load \"" + name + "\".";
    const std::string cannotRead = "Couldn't read file \"" + name + "\".";
    struct Case {
        const char* name;
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {"run-length encoded (type 10)", WriteTga({.imageType = 10}, DistinctPixel),
         loadPrefix + " Compressed TGA files not supported."},
        {"colour-mapped (type 1)", WriteTga({.imageType = 1, .colourMapType = 1}, DistinctPixel),
         loadPrefix + " Compressed TGA files not supported."},
        {"greyscale (type 3)", WriteTga({.imageType = 3}, DistinctPixel),
         loadPrefix + " Compressed TGA files not supported."},
        {"type 2 with a colour map", WriteTga({.colourMapType = 1}, DistinctPixel),
         loadPrefix + " Colormapped TGA files not supported."},
        {"16 bits", WriteTga({.depth = 16}, DistinctPixel),
         loadPrefix + " Only 24 bit TGA files supported."},
        {"25 bits", WriteTga({.depth = 25}, DistinctPixel),
         loadPrefix + " Only 24 and 32 bit TGA files supported."},
        {"48 bits", WriteTga({.depth = 48}, DistinctPixel),
         loadPrefix + " Only 24 and 32 bit TGA files supported."},
        {"8 x 4 holding 90 of its 96 bytes",
         WriteTga({.width = 8, .height = 4}, DistinctPixel).substr(0, 18 + 90), cannotRead},
        {"shorter than its header", std::string(17, '\0'), cannotRead},
        {"empty", "", cannotRead},
        {"image ID past the end",
         [] {
             // The file is written with a true 4-byte ID, then the header's first byte, the ID
             // length, claims 200, which puts the pixels beyond the end.
             std::string file = WriteTga({.width = 1, .height = 1, .idLength = 4}, DistinctPixel);
             file[0] = char(200);
             return file;
         }(),
         cannotRead},
        {"65535 x 65535 in a small file",
         [] {
             std::string file = WriteTga({.width = 2, .height = 2, .depth = 32}, DistinctPixel);
             // Bytes 12 to 15 hold width and height, low byte first, so 0xFF in all four reads as
             // 65535 by 65535. At 4 bytes a pixel that is 17179344900 bytes, which wraps in 32
             // bits; the size has to be worked out wider to be compared with the file's.
             file[12] = file[13] = file[14] = file[15] = char(0xFF);
             return file;
         }(),
         cannotRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextureDecode decoded = DecodeTga(Bytes(c.file), name);
        EXPECT_FALSE(decoded.image);
        // Fatal, since the text and the caption are read through the message next.
        ASSERT_TRUE(decoded.message);
        EXPECT_EQ(decoded.message->text, c.message);
        EXPECT_EQ(decoded.message->caption, "TGA File Error");
    }
}

}  // namespace
