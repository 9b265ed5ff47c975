// The texture loader's GL half.
#include "textures/Textures.h"

#include "platform/Messages.h"
#include "textures/BaseLevel.h"
#include "textures/TextureDecode.h"

namespace {

// A new texture object, bound, with the texture state every texture is drawn with.
GLuint NewTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default minifying filter reads smaller levels; with only level 0 loaded, the texture
    // would count as incomplete and be drawn as if texturing were off.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return texture;
}

// Loads the bound texture's one level. Three-component pictures keep three components
// (internal format 3), four keep RGBA.
void LoadBaseLevel(const PixelView& level, int unpackAlignment) {
    if (level.width < 1 || level.height < 1) return;
    const bool rgba = level.components == 4;
    // Alignment is state of the context, not of the texture. An upload of 4-aligned rows skips
    // this call and relies on finding 4, so a changed value has to be put back after the upload.
    if (unpackAlignment != 4) glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA : 3, level.width, level.height, 0,
                 rgba ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, level.pixels);
    if (unpackAlignment != 4) glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

}  // namespace

int DriverMaxTextureSide() {
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side;
}

GLuint MakeTexture(uint16_t width, uint16_t height, GLenum format, const void* pixels,
                   int unpackAlignment) {
    const int components = format == GL_RGBA ? 4 : 3;
    const std::size_t row = std::size_t(width) * std::size_t(components);
    // An RGB row 5 pixels wide takes 15 bytes: the stride is 16 at alignment 4 and 15 at alignment
    // 1.
    const std::size_t stride = unpackAlignment == 1 ? row : (row + 3) / 4 * 4;
    const PixelView picture{width, height, components, stride, static_cast<const uint8_t*>(pixels)};

    // Made before the size check, so a picture with a zero side still gets a texture name.
    const GLuint texture = NewTexture();
    if (width < 1 || height < 1) return texture;
    const TextureSize size = BaseLevelSize(width, height, DriverMaxTextureSide());
    if (size == TextureSize{width, height}) {
        LoadBaseLevel(picture, unpackAlignment);
    } else {
        // The view points into this picture's pixels, so it has to live until glTexImage2D has
        // copied them.
        const TextureImage scaled = ScaleImage(picture, size);
        LoadBaseLevel(ViewOf(scaled), scaled.rowAlignment);
    }
    return texture;
}

GLuint MakeTexture(const TextureImage& image) {
    // The casts lose nothing as long as both sides keep to MaxTextureSide, 65535.
    return MakeTexture(uint16_t(image.width), uint16_t(image.height),
                       image.components == 4 ? GL_RGBA : GL_RGB, image.pixels.data(),
                       image.rowAlignment);
}

void TextureFromDecode(const TextureDecode& decoded, uint32_t& texture) {
    if (decoded.message) {
        ShowMessageBox(decoded.message->text, decoded.message->caption, MessageIcon::None);
    } else if (decoded.image) {
        texture = MakeTexture(*decoded.image);
    }
}

void TextureFromFile(const std::string& fileName, uint32_t& texture) {
    // The driver's limit is read here, as the decoding itself makes no GL calls.
    TextureFromDecode(DecodeTextureBaseLevel(fileName, DriverMaxTextureSide()), texture);
}
