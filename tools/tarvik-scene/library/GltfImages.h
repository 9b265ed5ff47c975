// A material's texture file as glTF viewers read it: JPEG as it is, BMP and TGA as PNG.
//
// glTF viewers read PNG and JPEG only. A JPEG is copied byte for byte (after the program's own
// reader has accepted it, so that a file the program draws as untextured is not exported as a
// picture); BMP and TGA are decoded by the program's readers and written as PNG with Qt, with
// their alpha where they have one. Writes no file and knows nothing of glTF's structure.
//
// Units: pixels.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct GltfImage {
    std::vector<unsigned char> bytes;  // the whole PNG or JPEG file
    std::string mimeType;              // "image/png" or "image/jpeg"
    std::string extension;             // ".png" or ".jpg"
    bool hasAlpha = false;             // the picture has an alpha channel
};

// The picture of a texture file, or the reader's message (empty for a file whose name's ending
// names no reader, which the program loads nothing from).
struct GltfImageOutcome {
    std::optional<GltfImage> image;
    std::string message;
    std::string caption;  // the reader's message box caption
};

GltfImageOutcome ImageForGltf(const std::string& fileName);
