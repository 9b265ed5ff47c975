// Picking the reader by the file name's ending, and reading the file for it.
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

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

TextureDecode DecodeBmpFile(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    switch (ReadWholeFile(fileName, bytes)) {
        case ReadResult::CannotOpen:
            return TextureDecode::Message("Error opening " + fileName, BmpAndJpegCaption);
        case ReadResult::ReadError:
            return TextureDecode::Message("Error reading bitmap data", BmpAndJpegCaption);
        case ReadResult::Read:
            break;
    }
    return DecodeBmp(bytes, fileName);
}

TextureDecode DecodeJpegFile(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(fileName, bytes) != ReadResult::Read)
        return TextureDecode::Message("Couldn't load JPG - \"" + fileName + "\"", BmpAndJpegCaption);
    return DecodeJpeg(bytes, fileName);
}

TextureDecode DecodeTgaFile(const std::string& fileName) {
    if (!FileExists(NativePath(fileName)))
        return TextureDecode::Message("File not found  - " + fileName, TgaTextureCaption);
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(fileName, bytes) != ReadResult::Read)
        return TextureDecode::Message("Couldn't read file \"" + fileName + "\".", TgaFileCaption);
    return DecodeTga(bytes, fileName);
}

// The reader's message when memory runs out while reading or converting the file.
TextureDecode OutOfMemory(TextureFormat format, const std::string& fileName) {
    switch (format) {
        case TextureFormat::Bmp:
            return TextureDecode::Message("Not enough memory for " + fileName, BmpAndJpegCaption);
        case TextureFormat::Jpeg:
            return TextureDecode::Message(
                "Couldn't load JPG - \"" + fileName + "\": Insufficient memory", BmpAndJpegCaption);
        case TextureFormat::Tga:
            return TextureDecode::Message("Couldn't load \"" + fileName + "\". Not enough memory.",
                                          TgaFileCaption);
        case TextureFormat::None:
            break;
    }
    return {};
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

TextureDecode DecodeTextureFile(TextureFormat format, const std::string& fileName) {
    try {
        switch (format) {
            case TextureFormat::Bmp:
                return DecodeBmpFile(fileName);
            case TextureFormat::Jpeg:
                return DecodeJpegFile(fileName);
            case TextureFormat::Tga:
                return DecodeTgaFile(fileName);
            case TextureFormat::None:
                break;
        }
    } catch (const std::bad_alloc&) {
        return OutOfMemory(format, fileName);
    }
    return {};
}

TextureDecode DecodeTextureFile(const std::string& fileName) {
    return DecodeTextureFile(TextureFormatOf(fileName), fileName);
}

TextureDecode DecodeTextureBaseLevel(const std::string& fileName, int maxSide) {
    const TextureFormat format = TextureFormatOf(fileName);
    TextureDecode decoded = DecodeTextureFile(format, fileName);
    if (!decoded.image) return decoded;
    try {
        decoded.image = MakeBaseLevel(std::move(*decoded.image), maxSide);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(format, fileName);
    }
    return decoded;
}
