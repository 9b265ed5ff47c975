// Test images written on the spot: a tiny BMP and TGA writer, JPEG through libjpeg's
// compressor, and the pictures they hold. Coordinates count x from the left and y from the
// bottom row, so (0, 0) is the picture's bottom-left pixel, texel (0, 0) once loaded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "textures/TextureDecode.h"

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

using Picture = std::function<Rgba(int x, int y)>;

// Every pixel different, so a shift, a flip or a swapped channel shows.
inline Rgba DistinctPixel(int x, int y) {
    return {uint8_t(x * 16 + y), uint8_t(200 - x), uint8_t(y * 7 + 3), uint8_t(100 + x + y)};
}

// Four flat quadrants (lossy JPEG keeps them): red bottom-left, green bottom-right, blue top
// left, white top-right.
inline Picture Quadrants(int width, int height) {
    return [width, height](int x, int y) -> Rgba {
        const bool right = x >= width / 2, top = y >= height / 2;
        if (!top) return right ? Rgba{0, 255, 0, 255} : Rgba{255, 0, 0, 255};
        return right ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 255, 255};
    };
}

inline void PutU16(std::string& out, uint16_t value) {
    out += char(value & 0xFF);
    out += char(value >> 8);
}

inline void PutU32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += char((value >> shift) & 0xFF);
}

// The colour of entry i of an 8-bit fixture's colour table.
inline Rgba PaletteColour(int i) {
    return {uint8_t(i * 3), uint8_t(255 - i), uint8_t(i ^ 0x5A), 255};
}

struct BmpLayout {
    int32_t width = 4;
    int32_t height = 2;  // negative: top row stored first
    uint16_t bits = 24;  // 8 (indices into a colour table of `coloursUsed` or 256), 24 or 32
    uint32_t infoSize = 40;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    uint32_t coloursUsed = 0;
    bool bitFieldMasks = false;  // write blue-green-red masks after a 40-byte header
};

// The index an 8-bit fixture stores at (x, y).
inline int PaletteIndex(int x, int y, int entries) {
    return (x + 2 * y) % entries;
}

// A BMP file as an editor writes it: data offset after the headers, masks and colour table;
// rows padded to 4 bytes. `padding` fills the padding bytes.
inline std::string WriteBmp(const BmpLayout& layout, const Picture& picture, uint8_t padding = 0) {
    const int width = layout.width, rows = layout.height < 0 ? -layout.height : layout.height;
    const int entries = layout.bits == 8 ? (layout.coloursUsed ? int(layout.coloursUsed) : 256)
                                         : int(layout.coloursUsed);
    const uint32_t masks = layout.bitFieldMasks && layout.infoSize == 40 ? 12 : 0;
    const uint32_t dataOffset = 14 + layout.infoSize + masks + 4 * uint32_t(entries);

    std::string file = "BM";
    PutU32(file, 0);  // file size: not read
    PutU32(file, 0);
    PutU32(file, dataOffset);
    PutU32(file, layout.infoSize);
    PutU32(file, uint32_t(layout.width));
    PutU32(file, uint32_t(layout.height));
    PutU16(file, 1);
    PutU16(file, layout.bits);
    PutU32(file, layout.compression);
    PutU32(file, layout.imageSize);
    PutU32(file, 2835);
    PutU32(file, 2835);
    PutU32(file, layout.coloursUsed);
    PutU32(file, 0);
    if (layout.infoSize > 40) {
        // Longer headers start with the masks; the rest stays zero.
        std::string rest;
        PutU32(rest, 0x00FF0000);
        PutU32(rest, 0x0000FF00);
        PutU32(rest, 0x000000FF);
        PutU32(rest, 0xFF000000);
        rest.resize(layout.infoSize - 40, '\0');
        file += rest;
    }
    if (masks) {
        PutU32(file, 0x00FF0000);
        PutU32(file, 0x0000FF00);
        PutU32(file, 0x000000FF);
    }
    for (int i = 0; i < entries; ++i) {
        const Rgba c = PaletteColour(i);
        file += {char(c.b), char(c.g), char(c.r), '\0'};
    }
    const int rowBytes = width * layout.bits / 8;
    for (int stored = 0; stored < rows; ++stored) {
        const int y = layout.height < 0 ? rows - 1 - stored : stored;
        for (int x = 0; x < width; ++x) {
            if (layout.bits == 8) {
                file += char(PaletteIndex(x, y, entries));
                continue;
            }
            const Rgba c = picture(x, y);
            file += {char(c.b), char(c.g), char(c.r)};
            if (layout.bits == 32) file += char(c.a);
        }
        for (int pad = rowBytes; pad % 4 != 0; ++pad) file += char(padding);
    }
    return file;
}

struct TgaLayout {
    uint16_t width = 4;
    uint16_t height = 2;
    uint8_t depth = 24;
    uint8_t imageType = 2;
    uint8_t colourMapType = 0;
    uint8_t idLength = 0;
    bool topLeftOrigin = false;
};

// A TGA file: header, image ID ('I' bytes), rows without padding, bottom row first unless
// the origin is top-left.
inline std::string WriteTga(const TgaLayout& layout, const Picture& picture) {
    std::string file;
    file += char(layout.idLength);
    file += char(layout.colourMapType);
    file += char(layout.imageType);
    file += std::string(9, '\0');  // colour-map specification and origin
    PutU16(file, layout.width);
    PutU16(file, layout.height);
    file += char(layout.depth);
    file += char((layout.depth == 32 ? 8 : 0) | (layout.topLeftOrigin ? 0x20 : 0));
    file += std::string(layout.idLength, 'I');
    for (int stored = 0; stored < layout.height; ++stored) {
        const int y = layout.topLeftOrigin ? layout.height - 1 - stored : stored;
        for (int x = 0; x < layout.width; ++x) {
            const Rgba c = picture(x, y);
            file += {char(c.b), char(c.g), char(c.r)};
            if (layout.depth == 32) file += char(c.a);
        }
    }
    return file;
}

struct JpegLayout {
    int width = 16;
    int height = 16;
    bool grey = false;
    bool progressive = false;
    bool fullChroma = false;  // colour at full resolution (4:4:4) instead of 4:2:0
    bool cmyk = false;        // the picture's red, green, blue and alpha as C, M, Y and K
    int quality = 100;
};

// A JPEG made by libjpeg's compressor (its default error handler: a fixture failing ends the
// test program, which is what a broken fixture should do).
inline std::string WriteJpeg(const JpegLayout& layout, const Picture& picture) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(layout.width);
    info.image_height = JDIMENSION(layout.height);
    const int components = layout.cmyk ? 4 : layout.grey ? 1 : 3;
    info.input_components = components;
    info.in_color_space = layout.cmyk ? JCS_CMYK : layout.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, layout.quality, TRUE);
    if (layout.fullChroma) info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    if (layout.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(layout.width) * std::size_t(components));
    while (info.next_scanline < info.image_height) {
        const int y = layout.height - 1 - int(info.next_scanline);  // JPEG rows run top down
        for (int x = 0; x < layout.width; ++x) {
            const Rgba c = picture(x, y);
            const uint8_t channels[4] = {c.r, c.g, c.b, c.a};
            for (int k = 0; k < components; ++k)
                row[std::size_t(x) * std::size_t(components) + std::size_t(k)] = channels[k];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::string file(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return file;
}

// The offset of the first JPEG marker of the given kind (0xFF, kind), or npos.
inline std::size_t FindMarker(const std::string& file, uint8_t kind) {
    for (std::size_t i = 2; i + 1 < file.size(); ++i)
        if (uint8_t(file[i]) == 0xFF && uint8_t(file[i + 1]) == kind) return i;
    return std::string::npos;
}

// The JPEG with the picture size in its SOF0 (baseline) or SOF2 (progressive) header
// overwritten: a small file that claims a large picture.
inline std::string WithClaimedSize(std::string file, uint16_t width, uint16_t height) {
    std::size_t sof = FindMarker(file, 0xC0);
    if (sof == std::string::npos) sof = FindMarker(file, 0xC2);
    file[sof + 5] = char(height >> 8);
    file[sof + 6] = char(height & 0xFF);
    file[sof + 7] = char(width >> 8);
    file[sof + 8] = char(width & 0xFF);
    return file;
}

// The bottom-up buffer a decoder should produce for a picture: rows padded to `alignment`.
inline PixelBuffer ExpectedPixels(int width, int height, int components, int alignment,
                                  const Picture& picture) {
    const std::size_t row = std::size_t(width) * std::size_t(components);
    const std::size_t stride =
        (row + std::size_t(alignment) - 1) / std::size_t(alignment) * std::size_t(alignment);
    PixelBuffer pixels(stride * std::size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = picture(x, y);
            uint8_t* p = pixels.data() + std::size_t(y) * stride + std::size_t(x) * components;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            if (components == 4) p[3] = c.a;
        }
    }
    return pixels;
}

inline std::span<const uint8_t> Bytes(const std::string& file) {
    return {reinterpret_cast<const uint8_t*>(file.data()), file.size()};
}
