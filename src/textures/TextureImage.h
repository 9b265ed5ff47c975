// A decoded picture: the pixels the readers (TextureDecode.h) make, the base level
// (BaseLevel.h) scales and the GL half (Textures.h) uploads.
//
// Owns the layout alone; reads, scales and uploads nothing. Units: pixels; components are
// 8 bits each, red, green, blue (and alpha for 4 components); rows bottom row first, pixels
// left to right; each row begins a multiple of rowAlignment bytes after the start of the buffer
// (GL_UNPACK_ALIGNMENT 4 or 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Storage for decoded pictures. New elements are left uninitialised: the decoders and the
// scaler write every byte they hand over, and a 64 MB picture should not be cleared first.
template <typename T>
struct PixelAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = PixelAllocator<U>;
    };
    PixelAllocator() = default;
    template <typename U>
    PixelAllocator(const PixelAllocator<U>&) {}

    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(place)) U;
        else
            ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

using PixelBuffer = std::vector<uint8_t, PixelAllocator<uint8_t>>;

struct TextureImage {
    int width = 0;         // 0 .. MaxTextureSide
    int height = 0;        // 0 .. MaxTextureSide
    int components = 3;    // 3: RGB, 4: RGBA
    int rowAlignment = 4;  // 4 or 1
    PixelBuffer pixels;

    // Bytes from the start of one row to the next.
    std::size_t RowStride() const {
        const std::size_t row = std::size_t(width) * std::size_t(components);
        return rowAlignment == 1 ? row : (row + 3) / 4 * 4;
    }
};
