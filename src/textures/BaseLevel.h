// The base level of a texture: the one image a texture object holds, made from a decoded
// picture as the GL Utility library's mipmap builder makes its level 0.
//
// Owns the size rule and the scaling filter, in plain C++ that runs on any thread with no
// context: each side goes to its nearest power of two (GLU's own rule: 96 goes up to 128, 95
// down to 64), both sides are then halved together until neither exceeds the driver's largest
// texture side, and a picture whose size changed is scaled by an area-weighted box filter
// (exactly halved sides average each 2 x 2 block, rounded). Reading the driver's limit and
// uploading are the GL half's (Textures.h).
//
// Units: pixels; components are 8-bit, rows bottom row first as in TextureImage.
#pragma once

#include <cstddef>
#include <cstdint>

#include "textures/TextureImage.h"

struct TextureSize {
    int width = 0;
    int height = 0;
    bool operator==(const TextureSize&) const = default;
};

// Pixels to scale, borrowed: rows `stride` bytes apart, the first row the bottom one.
struct PixelView {
    int width = 0;
    int height = 0;
    int components = 3;  // 3: RGB, 4: RGBA
    std::size_t stride = 0;
    const uint8_t* pixels = nullptr;
};

PixelView ViewOf(const TextureImage& image);

// The power of two GLU picks for a side of 1 or more: the power below it, or the one above
// it when the side is at least one and a half times the power below.
int NearestPowerOfTwo(int side);

// The base level's size for a picture of width x height (both at least 1), for a driver whose
// largest texture side is maxSide (a power of two).
TextureSize BaseLevelSize(int width, int height, int maxSide);

// The picture scaled to the given size, rows packed tightly (row alignment 1 when a row is no
// multiple of 4 bytes). Throws std::bad_alloc when the buffer cannot be had.
TextureImage ScaleImage(const PixelView& source, TextureSize size);

// The decoded picture as its base level: moved through unchanged when its size is already
// right, a side is 0 (no image will be loaded) or maxSide is 0 (no context to load into),
// else scaled.
TextureImage MakeBaseLevel(TextureImage image, int maxSide);
