// The texture loader's GL half.
#include "textures/Textures.h"

#include <GL/glu.h>

#include "platform/Messages.h"
#include "textures/TextureDecode.h"

namespace {

// Shows the reader's message, or makes the texture from its image.
void MakeTextureFrom(const TextureDecode& decoded, uint32_t& texture) {
    if (decoded.message) {
        ShowMessageBox(decoded.message->text, decoded.message->caption, MessageIcon::None);
        return;
    }
    if (decoded.image) texture = MakeTexture(*decoded.image);
}

}  // namespace

GLuint MakeTexture(uint16_t width, uint16_t height, GLenum format, const void* pixels,
                   int unpackAlignment) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    if (unpackAlignment != 4) glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    if (format == GL_RGBA) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    } else {
        gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    }
    if (unpackAlignment != 4) glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return texture;
}

GLuint MakeTexture(const TextureImage& image) {
    return MakeTexture(uint16_t(image.width), uint16_t(image.height),
                       image.components == 4 ? GL_RGBA : GL_RGB, image.pixels.data(),
                       image.rowAlignment);
}

void ReadBmpTexture(const std::string& fileName, uint32_t& texture) {
    MakeTextureFrom(DecodeTextureFile(TextureFormat::Bmp, fileName), texture);
}

void ReadJpegTexture(const std::string& fileName, uint32_t& texture) {
    MakeTextureFrom(DecodeTextureFile(TextureFormat::Jpeg, fileName), texture);
}

void ReadTgaTexture(const std::string& fileName, uint32_t& texture) {
    MakeTextureFrom(DecodeTextureFile(TextureFormat::Tga, fileName), texture);
}

void TextureFromFile(const std::string& fileName, uint32_t& texture) {
    switch (TextureFormatOf(fileName)) {
        case TextureFormat::Bmp:
            ReadBmpTexture(fileName, texture);
            break;
        case TextureFormat::Jpeg:
            ReadJpegTexture(fileName, texture);
            break;
        case TextureFormat::Tga:
            ReadTgaTexture(fileName, texture);
            break;
        case TextureFormat::None:
            break;
    }
}
