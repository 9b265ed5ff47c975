// LoadScene on an arbitrary scene file, its textures read by the pure decoders.
//
// The input is the scene text, optionally followed by a line "#TEXTURE" and the bytes of a
// texture, which are written as f.bmp, f.jpg and f.tga beside the scene so that the fuzzer
// varies textures and scene together (the seeds carry valid JPEGs there). The folder also
// holds small valid textures t.bmp and t.tga. It is the "executable's folder", so the default
// texture folder and "%e%" lead there.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "FuzzImage.h"
#include "platform/Errors.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "scene/SceneReader.h"
#include "textures/TextureFixtures.h"

namespace {

constexpr std::string_view TextureMarker = "\n#TEXTURE\n";

// A 2 x 2 picture in either format.
const std::string ValidBmp = WriteBmp({.width = 2, .height = 2, .imageSize = 16}, [](int, int) {
    return Rgba{0x7f, 0x7f, 0x7f, 255};
});
const std::string ValidTga =
    std::string("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\x18\0", 18) + std::string(12, '\x40');
void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

struct FuzzFolder {
    std::filesystem::path path;

    FuzzFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvik-fuzz-XXXXXX");
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern;
        WriteFile(path / "t.bmp", ValidBmp);
        WriteFile(path / "t.tga", ValidTga);
        SetExecutableFolder(path.string() + "/");
        SetMessageBoxHandler([](const MessageBoxCall&) {});
    }
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

void LoadTexture(const std::string& fileName, uint32_t& texture) {
    const TextureDecode result = DecodeTextureFile(fileName);
    CheckDecodeResult(result);
    if (result.image) texture = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const FuzzFolder folder;
    std::string_view scene(reinterpret_cast<const char*>(data), size);
    const std::size_t marker = scene.find(TextureMarker);
    if (marker != std::string_view::npos) {
        const std::string_view texture = scene.substr(marker + TextureMarker.size());
        for (const char* name : {"f.bmp", "f.jpg", "f.tga"}) WriteFile(folder.path / name, texture);
        scene = scene.substr(0, marker);
    }
    const std::string scenePath = (folder.path / "scene.tvk").string();
    WriteFile(scenePath, scene);

    TScene model;
    try {
        LoadScene(model, scenePath, LoadTexture);
    } catch (const AppError&) {
        // A malformed number ends the load; what was read stays in the model.
    }
    // Every wall points at a live record of this model (AddressSanitizer checks the read).
    volatile int64_t ids = 0;
    for (const TZed& wall : model.Walls) {
        if (wall.Material) ids = ids + wall.Material->ID;
    }
    return 0;
}
