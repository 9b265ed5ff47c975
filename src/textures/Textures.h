// The texture loader: a material's image file into an OpenGL texture object.
//
// Owns the GL half of the one way a texture is made: file, picture and base level come from
// DecodeTextureBaseLevel (TextureDecode.h), on this thread (TextureFromFile) or on the
// opening's workers (SceneTextures.h); the reader's message box is shown, or the picture handed
// to MakeTexture, the only place that makes texture objects. A texture
// holds its base level alone: the filters are linear, so drawing never samples a smaller level
// (BaseLevel.h makes the level). Needs the scene window's rendering context current. Texture
// objects are never deleted here: they end with the context.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>

struct TextureImage;
struct TextureDecode;

// The largest texture side of the current context (GL_MAX_TEXTURE_SIZE).
int DriverMaxTextureSide();

// Makes a texture object from a buffer of width x height pixels (format GL_RGB: three bytes
// red, green, blue; GL_RGBA: four), bottom row first, each row starting at a multiple of
// unpackAlignment bytes (4, the context's standing value, or 1, which is restored to 4
// afterwards). The pixels are scaled to the base level's size where it differs; a side of 0
// leaves the object without an image. The texture stays bound. Returns the texture name.
GLuint MakeTexture(uint16_t width, uint16_t height, GLenum format, const void* pixels,
                   int unpackAlignment = 4);

// MakeTexture for a decoded image; one upload when it is its base level already.
GLuint MakeTexture(const TextureImage& image);

// The last step of every texture: shows the reader's message box (no owner, OK only, no
// icon), or makes the texture from the reader's picture and writes its name; a reader's
// nothing leaves the name as it is.
void TextureFromDecode(const TextureDecode& decoded, uint32_t& texture);

// Loads the texture of a material on this thread: the reader by the name's last four
// characters (".BMP", ".JPG", ".TGA" in any case; any other ending loads nothing and says
// nothing), its picture made into the base level and uploaded. Fits the scene model's
// TextureLoader.
void TextureFromFile(const std::string& fileName, uint32_t& texture);
