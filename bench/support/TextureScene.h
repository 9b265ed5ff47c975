// The texture-heavy scene, for the benchmarks that load it: 24 JPEGs of 1024 x 1024 and 8 BMPs
// of 512 x 512 (about 15 MB of files), each its own material with a box, over one floor.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "textures/TextureFixtures.h"

// A picture with smooth areas and fine detail, so the decoder does real work.
inline Rgba PhotoLike(int x, int y) {
    const uint32_t noise = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 27;
    return {uint8_t((x >> 4) + noise), uint8_t((y >> 4) + noise), uint8_t(((x + y) >> 5) ^ noise),
            255};
}

inline constexpr int SceneJpegs = 24, SceneBmps = 8;

// The scene's texture files in material order.
inline std::vector<std::string> TextureSceneFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (int i = 0; i < SceneJpegs; ++i)
        files.push_back(folder + "/photo" + std::to_string(i) + ".jpg");
    for (int i = 0; i < SceneBmps; ++i)
        files.push_back(folder + "/wall" + std::to_string(i) + ".bmp");
    return files;
}

// Writes the scene into folder, as scene.tvk and its textures; returns the texture files.
inline std::vector<std::string> WriteTextureScene(const std::string& folder) {
    std::filesystem::create_directories(folder);
    const std::vector<std::string> files = TextureSceneFiles(folder);
    for (int i = 0; i < SceneJpegs; ++i) {
        const Picture shifted = [i](int x, int y) { return PhotoLike(x + 37 * i, y); };
        std::ofstream(files[std::size_t(i)], std::ios::binary)
            << WriteJpeg({.width = 1024, .height = 1024, .quality = 90}, shifted);
    }
    for (int i = 0; i < SceneBmps; ++i) {
        const Picture shifted = [i](int x, int y) { return PhotoLike(x, y + 53 * i); };
        std::ofstream(files[std::size_t(SceneJpegs + i)], std::ios::binary)
            << WriteBmp({.width = 512, .height = 512}, shifted);
    }
    std::string scene = "[Globals]\nStart=0 0.15 8\nTexturyDir=" + folder + "/\n";
    std::string objects = "[Objekty]\noFloor=1 -40 0 -40 40 0 -40 40 0 40 -40 0 40\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string id = std::to_string(i + 1);
        scene += "[m" + id + "]\nID=" + id +
                 "\nSoubor=" + std::filesystem::path(files[i]).filename().string() + "\n";
        objects += "k" + id + "=" + id + " " + std::to_string(int(i % 8) * 3 - 12) + " 0 " +
                   std::to_string(-3 * int(i / 8)) + " 1 1 1 1 1 1 1 1 1\n";
    }
    std::ofstream(folder + "/scene.tvk") << scene << objects;
    return files;
}
