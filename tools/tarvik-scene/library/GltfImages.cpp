// Texture files into the pictures a glTF file carries.
#include "library/GltfImages.h"

#include <QBuffer>
#include <QImage>
#include <fstream>
#include <iterator>

#include "platform/Paths.h"
#include "textures/TextureDecode.h"

namespace {

// The decoded picture as a Qt image, top row first.
QImage ToQImage(const TextureImage& picture) {
    // Four components are read as RGBA; any other count is taken as three bytes per pixel.
    const QImage::Format format =
        picture.components == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    // This image only borrows the decoded pixels. The stride is passed because QImage otherwise
    // expects rows padded to 4 bytes: three RGB pixels take 9 bytes, but it would step by 12.
    const QImage bottomUp(picture.pixels.data(), picture.width, picture.height,
                          qsizetype(picture.RowStride()), format);
    return bottomUp.mirrored();  // a deep copy: the decoded buffer may go
}

std::vector<unsigned char> PngBytes(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The result of save is not tested here; ImageForGltf checks for empty bytes instead.
    image.save(&buffer, "PNG");
    return {png.begin(), png.end()};
}

std::vector<unsigned char> FileBytes(const std::string& fileName) {
    // Binary mode keeps line-end bytes untouched. A file that cannot be opened gives an empty
    // vector.
    std::ifstream in(NativePath(fileName), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

GltfImageOutcome ImageForGltf(const std::string& fileName) {
    const TextureDecode decoded = DecodeTextureFile(fileName);
    if (!decoded.image) {
        // Neither picture nor message: the outcome stays empty, and the caller has nothing to
        // show.
        if (!decoded.message) return {};
        return {std::nullopt, decoded.message->text, decoded.message->caption};
    }
    const TextureImage& picture = *decoded.image;
    // A picture without pixels is dropped silently, before any encoding is tried.
    if (picture.width == 0 || picture.height == 0) return {};
    GltfImage image;
    image.hasAlpha = picture.components == 4;
    if (TextureFormatOf(fileName) == TextureFormat::Jpeg) {
        image.bytes = FileBytes(fileName);
        image.mimeType = "image/jpeg";
        image.extension = ".jpg";
        image.hasAlpha = false;  // the reader gives JPEGs an opaque alpha
    } else {
        image.bytes = PngBytes(ToQImage(picture));
        image.mimeType = "image/png";
        image.extension = ".png";
    }
    // Catches both a failed PNG encoding and a JPEG whose second read gave nothing.
    if (image.bytes.empty()) return {std::nullopt, "cannot encode " + fileName, "tarvik-scene"};
    return {std::move(image), "", ""};
}
