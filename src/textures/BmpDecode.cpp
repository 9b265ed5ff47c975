// The BMP reader's pure half. See TextureDecode.h for the kinds it reads.
#include <algorithm>

#include "textures/ByteOrder.h"
#include "textures/TextureDecode.h"

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::size_t HeadersSize = FileHeaderSize + InfoHeaderSize;
constexpr uint32_t CompressionNone = 0;
constexpr uint32_t CompressionBitFields = 3;

// Offsets and sizes are kept as the file gives them. coloursUsed of 0 means no colour table to
// DecodeClassicBmp, but a full 256 entries to the 8-bit path in DecodeOtherBmp.
struct BmpHeader {
    uint32_t dataOffset = 0;
    uint32_t infoSize = 0;
    int32_t width = 0;
    int32_t height = 0;  // negative: rows stored top row first
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    uint32_t coloursUsed = 0;
};

// Offsets count from the start of the file, so the 14 bytes of the file header are included. The
// last read ends at byte 50, within the 54 that DecodeBmp has checked for; the Read functions
// check nothing themselves.
BmpHeader ParseBmpHeader(std::span<const uint8_t> bytes) {
    BmpHeader header;
    header.dataOffset = ReadU32(bytes, 10);
    header.infoSize = ReadU32(bytes, 14);
    header.width = ReadI32(bytes, 18);
    header.height = ReadI32(bytes, 22);
    header.bitsPerPixel = ReadU16(bytes, 28);
    header.compression = ReadU32(bytes, 30);
    header.imageSize = ReadU32(bytes, 34);
    header.coloursUsed = ReadU32(bytes, 46);
    return header;
}

TextureDecode BmpMessage(const char* text) {
    return TextureDecode::Message(text, BmpAndJpegCaption);
}

// Rounds up to a multiple of 4, the padding BMP rows are stored with: 15 becomes 18 / 4 * 4 = 16,
// and 16 stays 16.
std::size_t PaddedRow(std::size_t bytes) {
    return (bytes + 3) / 4 * 4;
}

bool IsSizeSupported(const BmpHeader& header) {
    // Negated in 64 bits because the lowest int32_t, -2147483648, has no positive counterpart in
    // 32.
    const int64_t rows = header.height < 0 ? -int64_t(header.height) : header.height;
    // Both decoders cast width and height to std::size_t and multiply them, so negative or huge
    // values have to stop here. A side of 0 passes and gives an image without pixels.
    return header.width >= 0 && header.width <= MaxTextureSide && rows <= MaxTextureSide;
}

// The kind the program was built for: read from right after the colour table, in place.
bool IsClassicBmp(const BmpHeader& header) {
    return header.infoSize == InfoHeaderSize && header.bitsPerPixel == 24 &&
           header.compression == CompressionNone && header.height >= 0;
}

TextureDecode DecodeClassicBmp(std::span<const uint8_t> bytes, const BmpHeader& header) {
    // With no colours the pixels start at byte 54, with 16 at 54 + 64 = 118. The product is 64-bit
    // so that a huge count fails the next test instead of wrapping to a small offset.
    const uint64_t dataStart = HeadersSize + uint64_t{4} * header.coloursUsed;
    if (dataStart > bytes.size()) return BmpMessage("Error reading palette");

    const std::size_t width = std::size_t(header.width);
    const std::size_t height = std::size_t(header.height);
    const uint64_t stride = PaddedRow(width * 3);
    // The image-size field (or width x height x 3 when it is 0) says how much the file must
    // hold; the upload reads whole padded rows, so those must be there too.
    const uint64_t dataLength =
        header.imageSize != 0 ? header.imageSize : uint64_t{width} * height * 3;
    // For 5 x 2 pixels and an image-size field of 0, dataLength is 30, but two padded rows take
    // 32, so 32 bytes must be there.
    const uint64_t needed = std::max<uint64_t>(dataLength, stride * height);
    // The subtraction cannot wrap, since dataStart was found to be within the file above.
    if (needed > bytes.size() - dataStart) return BmpMessage("Error reading bitmap data");

    // Row alignment 4 matches the file's own padding, and a height of 0 or more means bottom row
    // first, so the rows can be copied as one block.
    TextureImage image{int(width), int(height), 3, 4, {}};
    const auto* data = bytes.data() + dataStart;
    image.pixels.assign(data, data + stride * height);
    // Stored pixels are blue, green, red; swapping the outer two gives RGB. Going row by row steps
    // over the padding, which would otherwise shift every later pixel.
    for (std::size_t row = 0; row < height; ++row) {
        uint8_t* pixel = image.pixels.data() + row * stride;
        for (std::size_t x = 0; x < width; ++x, pixel += 3) std::swap(pixel[0], pixel[2]);
    }
    return TextureDecode::Image(std::move(image));
}

// Bit fields other than blue, green, red, unused in that byte order would need shifting.
bool HasPlainBitFields(std::span<const uint8_t> bytes) {
    // The masks for red, green and blue, in that order, right after the 54 header bytes. Read
    // little-endian, 0x00FF0000 puts red in a pixel's third byte, which is where ConvertBmpRow
    // takes it from.
    return ReadU32(bytes, 54) == 0x00FF0000 && ReadU32(bytes, 58) == 0x0000FF00 &&
           ReadU32(bytes, 62) == 0x000000FF;
}

// Converts one stored row (8, 24 or 32 bits per pixel) into red, green, blue.
void ConvertBmpRow(const uint8_t* source, uint8_t* target, std::size_t width, int bitsPerPixel,
                   std::span<const uint8_t> palette) {
    if (bitsPerPixel == 8) {
        for (std::size_t x = 0; x < width; ++x, target += 3) {
            // Table entries are four bytes, blue first: index 10 starts at byte 40, with its red
            // at 42.
            const std::size_t entry = std::size_t(source[x]) * 4;
            if (entry + 3 <= palette.size()) {
                target[0] = palette[entry + 2];
                target[1] = palette[entry + 1];
                target[2] = palette[entry];
            } else {  // an index past the colour table is black
                target[0] = target[1] = target[2] = 0;
            }
        }
        return;
    }
    // 3 or 4 bytes; at 32 bits the fourth byte of each pixel is skipped, so no alpha reaches the
    // image.
    const std::size_t step = std::size_t(bitsPerPixel / 8);
    for (std::size_t x = 0; x < width; ++x, source += step, target += 3) {
        target[0] = source[2];
        target[1] = source[1];
        target[2] = source[0];
    }
}

TextureDecode DecodeOtherBmp(std::span<const uint8_t> bytes, const BmpHeader& header) {
    // Also guarantees that the colour table, which starts after the info header, lies beyond the
    // fields already parsed.
    if (header.infoSize < InfoHeaderSize) return BmpMessage("Unsupported bitmap format");
    if (header.infoSize > bytes.size() - FileHeaderSize)
        return BmpMessage("Error reading bitmap header");

    const int bits = header.bitsPerPixel;
    const bool plain = header.compression == CompressionNone;
    const bool bitFields = bits == 32 && header.compression == CompressionBitFields;
    if (!(bits == 8 || bits == 24 || bits == 32) || !(plain || bitFields))
        return BmpMessage("Unsupported bitmap format");
    if (bitFields) {
        // With a 40-byte header the three masks follow it; longer headers hold them at the
        // same place.
        if (bytes.size() < HeadersSize + 12) return BmpMessage("Error reading bitmap header");
        if (!HasPlainBitFields(bytes)) return BmpMessage("Unsupported bitmap format");
    }

    std::span<const uint8_t> palette;
    if (bits == 8) {
        // The 8-bit format reads a count of 0 as the full table of 256.
        const uint64_t entries = header.coloursUsed != 0 ? header.coloursUsed : 256;
        // Longer info headers push the table back: a 124-byte one puts it at 14 + 124 = 138.
        const uint64_t start = FileHeaderSize + header.infoSize;
        if (entries > 256 || start + entries * 4 > bytes.size())
            return BmpMessage("Error reading palette");
        palette = bytes.subspan(start, entries * 4);
    }

    const std::size_t width = std::size_t(header.width);
    const bool topDown = header.height < 0;
    const std::size_t height = std::size_t(topDown ? -int64_t(header.height) : header.height);
    // A row of 5 pixels takes 5 bytes at 8 bits, padded to 8, and 15 at 24 bits, padded to 16.
    const uint64_t sourceStride = PaddedRow(width * bits / 8);
    // The offset is tested first, so the subtraction after it cannot wrap.
    if (header.dataOffset > bytes.size() ||
        sourceStride * height > bytes.size() - header.dataOffset)
        return BmpMessage("Error reading bitmap data");

    TextureImage image{int(width), int(height), 3, 4, {}};
    const std::size_t stride = image.RowStride();
    // Zeroed because ConvertBmpRow writes only width x 3 bytes of a row, leaving the padding as it
    // is here.
    image.pixels.assign(stride * height, 0);
    for (std::size_t row = 0; row < height; ++row) {
        // Images are held bottom row first, so in a top-down file of 4 rows, stored row 0 goes to
        // row 3.
        const std::size_t bottomUpRow = topDown ? height - 1 - row : row;
        ConvertBmpRow(bytes.data() + header.dataOffset + row * sourceStride,
                      image.pixels.data() + bottomUpRow * stride, width, bits, palette);
    }
    return TextureDecode::Image(std::move(image));
}

}  // namespace

// The order of the checks matters: the length before any field is read, then the size before
// either decoder computes with it.
TextureDecode DecodeBmp(std::span<const uint8_t> bytes, const std::string& /*fileName*/) {
    if (bytes.size() < HeadersSize) return BmpMessage("Error reading bitmap header");
    const BmpHeader header = ParseBmpHeader(bytes);
    if (!IsSizeSupported(header)) return BmpMessage("Unsupported bitmap size");
    if (IsClassicBmp(header)) return DecodeClassicBmp(bytes, header);
    return DecodeOtherBmp(bytes, header);
}
