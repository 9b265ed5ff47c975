// A scene file into a .glb or a .gltf with its files.
#include "library/GltfExport.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "library/GltfImages.h"
#include "library/GltfModel.h"
#include "platform/Messages.h"

namespace fs = std::filesystem;

namespace {

bool EndsWithGlb(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".glb";
}

// One picture per texture file that the materials name; a file the readers refuse is left
// untextured, its message shown as the program shows it.
GltfImages PicturesOf(const TScene& scene) {
    GltfImages images;
    std::set<std::string> tried;
    for (const TMaterial& material : scene.Materials) {
        if (!tried.insert(material.FileName).second) continue;
        GltfImageOutcome outcome = ImageForGltf(material.FileName);
        if (outcome.image) {
            images.emplace(material.FileName, std::move(*outcome.image));
        } else if (!outcome.message.empty()) {
            ShowMessageBox(outcome.message, outcome.caption, MessageIcon::None);
        }
    }
    return images;
}

std::string WriteBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    return out ? "" : "cannot write " + path.string();
}

}  // namespace

GltfExportOutcome ExportGltf(const std::string& scenePath, const std::string& outPath,
                             const std::string& generator) {
    TScene scene;
    TSceneSources sources;
    try {
        sources = LoadScene(scene, scenePath, {});
    } catch (const SceneLoadError& error) {
        return {error, ""};
    }
    const GltfImages images = PicturesOf(scene);
    const bool binary = EndsWithGlb(outPath);
    const std::string stem = fs::path(outPath).stem().string();
    GltfBuild build = BuildGltfModel(scene, sources, images, {binary, stem + "-", generator});
    if (!binary && !build.model.buffers.empty()) build.model.buffers[0].uri = stem + ".bin";

    const fs::path folder = fs::path(outPath).parent_path();
    for (const auto& [uri, file] : build.imageFiles) {
        if (std::string error = WriteBytes(folder / uri, images.at(file).bytes); !error.empty())
            return {std::nullopt, error};
    }
    tinygltf::TinyGLTF gltf;
    // The pictures are in the buffer or written above: tinygltf is not to encode any.
    gltf.SetImageWriter([](const std::string*, const std::string*, const tinygltf::Image*, bool,
                           std::string*, void*) { return false; },
                        nullptr);
    if (!gltf.WriteGltfSceneToFile(&build.model, outPath, binary, binary, !binary, binary))
        return {std::nullopt, "cannot write " + outPath};
    return {};
}
