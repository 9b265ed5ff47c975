// The texture as the GL Utility library builds it: the reference our base level is held to,
// in tests and in the loading benchmark. Context current.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include "textures/TextureDecode.h"
#include "textures/Textures.h"

// A texture object with the program's texture state (that of a texture made from an empty
// picture) and a full mipmap chain from gluBuild2DMipmaps, loaded from the image at its own
// row alignment.
inline GLuint GluMipmappedTexture(const TextureImage& image) {
    const GLuint texture = MakeTexture(TextureImage{});  // bound, without an image
    glPixelStorei(GL_UNPACK_ALIGNMENT, image.rowAlignment);
    const bool rgba = image.components == 4;
    gluBuild2DMipmaps(GL_TEXTURE_2D, rgba ? GL_RGBA : 3, image.width, image.height,
                      rgba ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, image.pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return texture;
}
