// The texture as the GL Utility library builds it: the reference our base level is held to,
// in tests and in the loading benchmark. Context current.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include "textures/TextureDecode.h"

// A texture object with the program's texture state and a full mipmap chain from
// gluBuild2DMipmaps, loaded from the image at its own row alignment.
inline GLuint GluMipmappedTexture(const TextureImage& image) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, image.rowAlignment);
    const bool rgba = image.components == 4;
    gluBuild2DMipmaps(GL_TEXTURE_2D, rgba ? GL_RGBA : 3, image.width, image.height,
                      rgba ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, image.pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return texture;
}
