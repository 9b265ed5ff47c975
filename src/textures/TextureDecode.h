// Texture image decoding: BMP, JPEG and TGA files into the picture MakeTexture uploads
// (TextureImage.h has its layout).
//
// Owns the first two steps of the one way a texture is made (file, picture and base level;
// Textures.h has the upload): the three readers, picked by the file name's ending, each with
// its own messages, and the base level made from their picture. Bytes (or a file) in, and out
// either an image, or the exact message box text and caption to show, or nothing at all (an
// ending that names no reader). Nothing here touches OpenGL, Qt or a message box: the GL half
// (Textures.h) shows the message and makes the texture object. Every function is safe on
// hostile input: sizes from a header are checked against the bytes at hand before anything is
// allocated.
//
// What each reader accepts:
//  - BMP: uncompressed 24-bit bottom-up files with a 40-byte info header are read from
//    directly after the colour table, as the program always did (the data offset is not
//    consulted); every other file is read from its data offset: info headers of 40 bytes and
//    longer, rows stored bottom-up or top-down, 8 bits per pixel with a colour table of up to
//    256 entries, 24 bits, 32 bits uncompressed or with the usual bit fields (the fourth byte
//    is dropped: BMP textures keep three components). Rows are padded to 4 bytes as in the
//    file; pixel data shorter than height x padded row are refused, never read past.
//  - JPEG: anything libjpeg decodes to RGB (greyscale too), as RGBA with alpha 255.
//  - TGA: uncompressed true colour (type 2, no colour map) of 24 or 32 bits; the image-ID
//    field is skipped and the top-left origin bit honoured. 24-bit rows are unpadded, so
//    widths whose rows are not a multiple of 4 bytes ask for an alignment of 1.
//
// Limits against hostile files (beyond what the formats' own fields allow):
//  - width and height at most MaxTextureSide (MakeTexture takes 16-bit sizes);
//  - a JPEG's decoded RGBA buffer at most MaxJpegImageBytes, libjpeg's own working memory at
//    most MaxJpegWorkingMemory, and at most MaxJpegScans progressive scans, so that a small
//    file claiming a huge picture or thousands of scans is refused before it costs memory or
//    time; a Huffman-coded JPEG too short to code one bit per block of its smallest component
//    (two in a sequential file) is refused, so that its cost follows the size of the file, as
//    BMP and TGA costs do: their pixel data must be present in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "textures/TextureImage.h"

inline constexpr int MaxTextureSide = 65535;
// 8192 x 8192 pixels of RGBA: beyond that a texture is scaled down on upload anyway, and
// arithmetic-coded files, which have no least coded size, can claim a picture from a few bytes.
inline constexpr std::size_t MaxJpegImageBytes = std::size_t{256} << 20;
inline constexpr long MaxJpegWorkingMemory = 320L << 20;
inline constexpr int MaxJpegScans = 500;

// The readers' box captions; the BMP reader's caption serves the JPEG reader too.
inline constexpr const char* BmpAndJpegCaption = "BMP Unit";
inline constexpr const char* TgaFileCaption = "TGA File Error";
inline constexpr const char* TgaTextureCaption = "TGA Texture";

struct TextureMessage {
    std::string text;
    std::string caption;
};

// The outcome of one reader: an image, a message, or neither (no texture, nothing to say).
// At most one of the two is set.
struct TextureDecode {
    std::optional<TextureImage> image;
    std::optional<TextureMessage> message;

    static TextureDecode Image(TextureImage image) { return {std::move(image), std::nullopt}; }
    static TextureDecode Message(std::string text, std::string caption) {
        return {std::nullopt, TextureMessage{std::move(text), std::move(caption)}};
    }
};

enum class TextureFormat { None, Bmp, Jpeg, Tga };

// The reader for a file name: its last four characters, ASCII letters upper-cased, read
// ".BMP", ".JPG" or ".TGA"; anything else (".jpeg", ".png", a name shorter than four) is None.
TextureFormat TextureFormatOf(const std::string& fileName);

// From-memory decoders. The file name is used only in messages, exactly as given.
TextureDecode DecodeBmp(std::span<const uint8_t> bytes, const std::string& fileName);
TextureDecode DecodeJpeg(std::span<const uint8_t> bytes, const std::string& fileName);
TextureDecode DecodeTga(std::span<const uint8_t> bytes, const std::string& fileName);

// Picks the reader by the file name's ending (TextureFormatOf), reads the file (through
// NativePath) and decodes it at full size, with the reader's messages for a file that is
// missing or cannot be read, or for memory running out. An ending that names no reader gives
// nothing.
TextureDecode DecodeTextureFile(const std::string& fileName);

// Where a texture file's bytes come from, for a caller that opens files its own way: fills
// bytes and returns true, or returns false when the file may not or cannot be read, which the
// readers word as a file they cannot open. Called on the decoding threads.
using TextureFileReader =
    std::function<bool(const std::string& fileName, std::vector<uint8_t>& bytes)>;

// DecodeTextureFile, the image then made into its base level for a driver whose largest
// texture side is maxSide (MakeBaseLevel); memory running out while scaling gives the reader's
// message as it does while decoding. The bytes come from readFile when it is given, from the
// file named otherwise. What every texture is made from.
TextureDecode DecodeTextureBaseLevel(const std::string& fileName, int maxSide,
                                     const TextureFileReader& readFile = {});
