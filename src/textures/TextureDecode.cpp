// Picking the reader by the file name's ending, reading the file for it, and the base level.
#include "textures/TextureDecode.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

#include "platform/Paths.h"
#include "textures/BaseLevel.h"

namespace {

enum class ReadResult { Read, CannotOpen, ReadError };

ReadResult ReadWholeFile(const std::string& fileName, std::vector<uint8_t>& bytes) {
    const std::string path = NativePath(fileName);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    std::error_code ignored;
    // A folder opens for reading here, but is no file to read, as on the systems whose scene
    // files we read.
    if (!file || std::filesystem::is_directory(path, ignored)) return ReadResult::CannotOpen;
    std::error_code unknownSize;
    const auto size = std::filesystem::file_size(path, unknownSize);
    if (!unknownSize) bytes.reserve(std::size_t(size));
    uint8_t chunk[1 << 16];
    while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get()))
        bytes.insert(bytes.end(), chunk, chunk + got);
    return std::ferror(file.get()) ? ReadResult::ReadError : ReadResult::Read;
}

// The file's bytes from the caller's reader, or from the file named when there is none.
ReadResult ReadTextureBytes(const std::string& fileName, const TextureFileReader& readFile,
                            std::vector<uint8_t>& bytes) {
    if (!readFile) return ReadWholeFile(fileName, bytes);
    return readFile(fileName, bytes) ? ReadResult::Read : ReadResult::CannotOpen;
}

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// The three readers: a file in, its picture or the message its reader words out.
TextureDecode ReadBmpTexture(const std::string& fileName, const TextureFileReader& readFile) {
    std::vector<uint8_t> bytes;
    switch (ReadTextureBytes(fileName, readFile, bytes)) {
        case ReadResult::CannotOpen:
            return TextureDecode::Message("Error opening " + fileName, BmpAndJpegCaption);
        case ReadResult::ReadError:
            return TextureDecode::Message("Error reading bitmap data", BmpAndJpegCaption);
        case ReadResult::Read:
            break;
    }
    return DecodeBmp(bytes, fileName);
}

TextureDecode ReadJpegTexture(const std::string& fileName, const TextureFileReader& readFile) {
    std::vector<uint8_t> bytes;
    if (ReadTextureBytes(fileName, readFile, bytes) != ReadResult::Read)
        return TextureDecode::Message("Couldn't load JPG - \"" + fileName + "\"",
                                      BmpAndJpegCaption);
    return DecodeJpeg(bytes, fileName);
}

TextureDecode ReadTgaTexture(const std::string& fileName, const TextureFileReader& readFile) {
    if (!readFile && !FileExists(NativePath(fileName)))
        return TextureDecode::Message("File not found  - " + fileName, TgaTextureCaption);
    std::vector<uint8_t> bytes;
    if (ReadTextureBytes(fileName, readFile, bytes) != ReadResult::Read)
        return TextureDecode::Message("Couldn't read file \"" + fileName + "\".", TgaFileCaption);
    return DecodeTga(bytes, fileName);
}

// A reader, and its words when memory runs out while reading, decoding or scaling the file.
struct Reader {
    TextureDecode (*read)(const std::string& fileName, const TextureFileReader& readFile);
    TextureDecode (*outOfMemory)(const std::string& fileName);
};

constexpr Reader BmpReader{ReadBmpTexture, [](const std::string& fileName) {
                               return TextureDecode::Message("Not enough memory for " + fileName,
                                                             BmpAndJpegCaption);
                           }};
constexpr Reader JpegReader{ReadJpegTexture, [](const std::string& fileName) {
                                return TextureDecode::Message(
                                    "Couldn't load JPG - \"" + fileName + "\": Insufficient memory",
                                    BmpAndJpegCaption);
                            }};
constexpr Reader TgaReader{ReadTgaTexture, [](const std::string& fileName) {
                               return TextureDecode::Message(
                                   "Couldn't load \"" + fileName + "\". Not enough memory.",
                                   TgaFileCaption);
                           }};

// The reader for the file name's ending; none for an ending that names no reader.
const Reader* ReaderFor(const std::string& fileName) {
    switch (TextureFormatOf(fileName)) {
        case TextureFormat::Bmp:
            return &BmpReader;
        case TextureFormat::Jpeg:
            return &JpegReader;
        case TextureFormat::Tga:
            return &TgaReader;
        case TextureFormat::None:
            break;
    }
    return nullptr;
}

// The file's picture made into its base level; maxSide 0 keeps it at full size.
TextureDecode Decode(const std::string& fileName, int maxSide, const TextureFileReader& readFile) {
    const Reader* reader = ReaderFor(fileName);
    if (reader == nullptr) return {};
    try {
        TextureDecode decoded = reader->read(fileName, readFile);
        if (decoded.image) decoded.image = MakeBaseLevel(std::move(*decoded.image), maxSide);
        return decoded;
    } catch (const std::bad_alloc&) {
        return reader->outOfMemory(fileName);
    }
}

}  // namespace

TextureFormat TextureFormatOf(const std::string& fileName) {
    if (fileName.size() < 4) return TextureFormat::None;
    std::string ending = fileName.substr(fileName.size() - 4);
    for (char& c : ending) c = UpperAscii(c);
    if (ending == ".BMP") return TextureFormat::Bmp;
    if (ending == ".JPG") return TextureFormat::Jpeg;
    if (ending == ".TGA") return TextureFormat::Tga;
    return TextureFormat::None;
}

TextureDecode DecodeTextureFile(const std::string& fileName) {
    return Decode(fileName, 0, {});
}

TextureDecode DecodeTextureBaseLevel(const std::string& fileName, int maxSide,
                                     const TextureFileReader& readFile) {
    return Decode(fileName, maxSide, readFile);
}
