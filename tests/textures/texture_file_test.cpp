// Choosing the reader by the file name's ending, and the readers' messages for files that
// are missing or cannot be read.
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "textures/TextureDecode.h"
#include "textures/TextureFixtures.h"

namespace {

TEST(TextureFile, ReaderIsChosenByTheLastFourCharactersInAnyCase) {
    // An ending alone is enough, as ".bmp" shows, but the dot counts: the last four characters of
    // "photo.jpeg" are "jpeg", and "bmp" has only three. A trailing space shifts the window to
    // "bmp ", which matches nothing.
    const std::pair<const char*, TextureFormat> cases[] = {
        {"wall.bmp", TextureFormat::Bmp},   {"WALL.Bmp", TextureFormat::Bmp},
        {"floor.JPG", TextureFormat::Jpeg}, {"glass.tGa", TextureFormat::Tga},
        {".bmp", TextureFormat::Bmp},       {"photo.jpeg", TextureFormat::None},
        {"photo.png", TextureFormat::None}, {"bmp", TextureFormat::None},
        {"", TextureFormat::None},          {"wall.bmp.txt", TextureFormat::None},
        {"wall.bmp ", TextureFormat::None}, {"a\\b.BMP", TextureFormat::Bmp},
    };
    for (const auto& [name, format] : cases) EXPECT_EQ(TextureFormatOf(name), format) << name;
}

TEST(TextureFile, DecodesEachFormatFromItsFile) {
    ScopedTempDir dir;
    const Picture picture = Quadrants(8, 8);
    // The mixed case in the names takes the choice of reader through the whole path from a file on
    // disk, not just through TextureFormatOf.
    const std::string files[] = {
        dir.Write("wall.Bmp", WriteBmp({.width = 8, .height = 8}, picture)),
        dir.Write("floor.jpg", WriteJpeg({.width = 8, .height = 8}, picture)),
        dir.Write("glass.TGA", WriteTga({.width = 8, .height = 8, .depth = 32}, picture)),
    };
    for (const std::string& file : files) {
        const TextureDecode decoded = DecodeTextureFile(file);
        ASSERT_TRUE(decoded.image) << file;
        EXPECT_EQ(decoded.image->width, 8);
        // 247 is 255 less the JPEG tolerance of 8. Bytes 0 and 2 of the first pixel also check the
        // channel order: BMP and TGA store blue first, so an unswapped red pixel would have 0 here
        // and 255 in byte 2.
        EXPECT_GE(decoded.image->pixels[0], 247);  // bottom-left is red
        EXPECT_LE(decoded.image->pixels[2], 8);
    }
}

TEST(TextureFile, OtherEndingsLoadNothingAndSayNothing) {
    ScopedTempDir dir;
    // The content is a sound JPEG, so the ending is the one reason left for not loading it.
    const std::string jpeg = WriteJpeg({}, Quadrants(16, 16));
    for (const char* name : {"photo.jpeg", "photo.png"}) {
        const TextureDecode decoded = DecodeTextureFile(dir.Write(name, jpeg));
        EXPECT_FALSE(decoded.image);
        // Having neither image nor message is what sets an unknown ending apart from a failed
        // read, which gives a message.
        EXPECT_FALSE(decoded.message);
    }
}

TEST(TextureFile, MissingOrUnreadableFilesGiveTheReadersMessages) {
    ScopedTempDir dir;
    const std::string missing = dir.folder() + "missing";
    const std::string folder = dir.folder() + "folder";
    // Folders with picture endings: the path exists but cannot be read as a file. Each has to give
    // the same message as a missing file of its format.
    std::filesystem::create_directories(folder + ".bmp");
    std::filesystem::create_directories(folder + ".jpg");
    std::filesystem::create_directories(folder + ".tga");
    struct Case {
        std::string name;
        std::string text;
        const char* caption;
    };
    // The texts are compared character for character, including the two spaces before the dash in
    // the TGA message. BMP and JPG share one caption.
    const Case cases[] = {
        {missing + ".bmp", "Error opening " + missing + ".bmp", "BMP Unit"},
        {missing + ".jpg", "Couldn't load JPG - \"" + missing + ".jpg\"", "BMP Unit"},
        {missing + ".tga", "File not found  - " + missing + ".tga", "TGA Texture"},
        {folder + ".bmp", "Error opening " + folder + ".bmp", "BMP Unit"},
        {folder + ".jpg", "Couldn't load JPG - \"" + folder + ".jpg\"", "BMP Unit"},
        {folder + ".tga", "File not found  - " + folder + ".tga", "TGA Texture"},
    };
    for (const Case& c : cases) {
        const TextureDecode decoded = DecodeTextureFile(c.name);
        EXPECT_FALSE(decoded.image) << c.name;
        ASSERT_TRUE(decoded.message) << c.name;
        EXPECT_EQ(decoded.message->text, c.text);
        EXPECT_EQ(decoded.message->caption, c.caption);
    }
}

}  // namespace
