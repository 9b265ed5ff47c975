// The guarded texture loader and the leaving out of what it refused.
#include "library/GuardedTextures.h"

#include <filesystem>

#include "platform/Paths.h"

GuardedTextures::GuardedTextures(ReadableFolders folders, TextureLoader load)
    : folders_(std::move(folders)), load_(std::move(load)) {}

TextureLoader GuardedTextures::Loader() {
    return [this](const std::string& fileName, uint32_t& texture) { Load(fileName, texture); };
}

void GuardedTextures::Load(const std::string& fileName, uint32_t& texture) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(NativePath(fileName), error);
    const bool allowed = !error && folders_.Allows(fileName) && size <= MaxGuardedTextureBytes &&
                         loadedBytes_ + size <= MaxGuardedSceneTextureBytes;
    if (!allowed) {
        refused_.insert(fileName);
        return;
    }
    loadedBytes_ += size;
    load_(fileName, texture);
}

void LeaveOutMaterials(TScene& scene, const TSceneSources& sources,
                       const std::set<std::string>& files) {
    if (files.empty()) return;
    std::deque<TMaterial> kept;
    for (TMaterial& material : scene.Materials) {
        if (!files.contains(material.FileName)) kept.push_back(std::move(material));
    }
    scene.Materials = std::move(kept);
    for (std::size_t wall = 0; wall < scene.Walls.size(); ++wall) {
        scene.Walls[wall].Material = FindMaterial(scene, sources.ObjectOf(wall).materialNumber);
    }
}
