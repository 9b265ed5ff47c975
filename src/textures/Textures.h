// The texture loader: a material's image file into an OpenGL texture object.
//
// Owns the GL half of the readers: TextureFromFile picks the reader by the file's ending,
// the reader decodes the file (TextureDecode.h), shows the reader's message box when the file
// cannot be used, and hands the pixels to MakeTexture, the only place that makes textures.
// A texture holds its base level alone: the filters are linear, so drawing never samples a
// smaller level (BaseLevel.h makes the level). Needs the scene window's rendering context
// current. Texture objects are never deleted here: they end with the context.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>

struct TextureImage;

// The largest texture side of the current context (GL_MAX_TEXTURE_SIZE).
int DriverMaxTextureSide();

// Makes a texture object from a buffer of width x height pixels (format GL_RGB: three bytes
// red, green, blue; GL_RGBA: four), bottom row first, each row starting at a multiple of
// unpackAlignment bytes (4, the context's standing value, or 1, which is restored to 4
// afterwards). The pixels are scaled to the base level's size where it differs; a side of 0
// leaves the object without an image. The texture stays bound. Returns the texture name.
GLuint MakeTexture(uint16_t width, uint16_t height, GLenum format, const void* pixels,
                   int unpackAlignment = 4);

// MakeTexture for a decoded image.
GLuint MakeTexture(const TextureImage& image);

// MakeTexture for an image already made into its base level (MakeBaseLevel with this
// context's DriverMaxTextureSide): nothing left to scale, one upload.
GLuint MakeTextureFromBaseLevel(const TextureImage& baseLevel);

// The readers: each writes the texture name only when it made a texture object, and shows at
// most one message box (no owner, OK only, no icon) when the file cannot be used.
void ReadBmpTexture(const std::string& fileName, uint32_t& texture);
void ReadJpegTexture(const std::string& fileName, uint32_t& texture);
void ReadTgaTexture(const std::string& fileName, uint32_t& texture);

// Loads the texture of a material: the reader by the name's last four characters (".BMP",
// ".JPG", ".TGA" in any case); any other ending loads nothing and says nothing. Fits the scene
// model's TextureLoader.
void TextureFromFile(const std::string& fileName, uint32_t& texture);
