// The TGA reader's pure half. See TextureDecode.h for the kinds it reads.
#include "platform/Text.h"
#include "textures/ByteOrder.h"
#include "textures/TextureDecode.h"

namespace {

constexpr std::size_t TgaHeaderSize = 18;
constexpr uint8_t TrueColourType = 2;
constexpr uint8_t TopLeftOrigin = 0x20;  // image descriptor bit 5

TextureDecode CannotLoad(const std::string& fileName, const char* reason) {
    return TextureDecode::Message("Couldn't load " + Quoted(fileName) + reason, TgaFileCaption);
}

}  // namespace

TextureDecode DecodeTga(std::span<const uint8_t> bytes, const std::string& fileName) {
    // Serves both a file shorter than its header and one whose pixel data falls short.
    const TextureDecode cannotRead =
        TextureDecode::Message("Couldn't read file " + Quoted(fileName) + ".", TgaFileCaption);
    if (bytes.size() < TgaHeaderSize) return cannotRead;

    const uint8_t idLength = bytes[0];
    const uint8_t colourMapType = bytes[1];
    const uint8_t imageType = bytes[2];
    const uint8_t depth = bytes[16];
    // The type is tested first, so the colour map message is left to type 2 files that carry a
    // map.
    if (imageType != TrueColourType)
        return CannotLoad(fileName, ". Compressed TGA files not supported.");
    if (colourMapType != 0) return CannotLoad(fileName, ". Colormapped TGA files not supported.");
    if (depth < 24) return CannotLoad(fileName, ". Only 24 bit TGA files supported.");
    if (depth != 24 && depth != 32)
        return CannotLoad(fileName, ". Only 24 and 32 bit TGA files supported.");

    const std::size_t width = ReadU16(bytes, 12);
    const std::size_t height = ReadU16(bytes, 14);
    const std::size_t pixelSize = depth / 8;
    const std::size_t row = width * pixelSize;
    const std::size_t dataStart = TgaHeaderSize + idLength;
    // The first test keeps the unsigned subtraction from wrapping. A 2 x 2 picture of 24 bits
    // without an image ID needs 12 bytes after the header, 30 in all; a zero side needs none and
    // passes.
    if (dataStart > bytes.size() || row * height > bytes.size() - dataStart) return cannotRead;

    // Rows are copied unpadded: 4 pixels of 24 bits make 12 bytes and allow alignment 4, 5 pixels
    // make 15 and need 1.
    TextureImage image{int(width), int(height), int(pixelSize), row % 4 == 0 ? 4 : 1, {}};
    image.pixels.resize(row * height);
    const bool topDown = (bytes[17] & TopLeftOrigin) != 0;
    for (std::size_t y = 0; y < height; ++y) {
        const uint8_t* source = bytes.data() + dataStart + y * row;
        // In a top-down file of 3 rows, row 0 goes to row 2, as pictures are kept bottom row
        // first.
        uint8_t* target = image.pixels.data() + (topDown ? height - 1 - y : y) * row;
        for (std::size_t x = 0; x < width; ++x, source += pixelSize, target += pixelSize) {
            // The file holds blue, green, red; the picture wants red first.
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            if (pixelSize == 4) target[3] = source[3];
        }
    }
    return TextureDecode::Image(std::move(image));
}
