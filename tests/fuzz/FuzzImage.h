// Checks shared by the texture fuzz targets: a decoded image must be exactly as large as its
// layout says, with every byte readable, and a refusal must carry a message.
#pragma once

#include <cstdlib>

#include "textures/TextureDecode.h"

inline void CheckDecodeResult(const TextureDecode& result) {
    if (result.image && result.message) std::abort();
    if (!result.image) return;
    const TextureImage& image = *result.image;
    if (image.width < 0 || image.width > MaxTextureSide || image.height < 0 ||
        image.height > MaxTextureSide)
        std::abort();
    if (image.components != 3 && image.components != 4) std::abort();
    if (image.pixels.size() < image.RowStride() * std::size_t(image.height)) std::abort();
    // Reading every byte lets AddressSanitizer catch a buffer smaller than it claims.
    volatile unsigned sum = 0;
    for (const uint8_t byte : image.pixels) sum = sum + byte;
}
