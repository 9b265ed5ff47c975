// A scene file into a .glb or a .gltf with its files.
#include "library/GltfExport.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>

#include "library/GltfImages.h"
#include "library/GltfModel.h"
#include "platform/AtomicWrite.h"
#include "platform/Messages.h"

namespace fs = std::filesystem;

namespace {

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

std::string_view BytesOf(const std::vector<unsigned char>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The model as the container holds it. tinygltf writes a .gltf's buffer into its JSON as a data
// URI when it writes to memory; the buffer's entry is pointed at the .bin instead.
std::string ModelBytes(const tinygltf::Model& model, GltfContainer container,
                       const std::string& binUri) {
    tinygltf::TinyGLTF gltf;
    // The pictures are in the buffer or written beside: tinygltf is not to encode any.
    gltf.SetImageWriter([](const std::string*, const std::string*, const tinygltf::Image*, bool,
                           std::string*, void*) { return false; },
                        nullptr);
    std::ostringstream out;
    const bool binary = container == GltfContainer::Glb;
    gltf.WriteGltfSceneToStream(&model, out, !binary, binary);
    if (binary || model.buffers.empty()) return std::move(out).str();
    QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
    QJsonArray buffers = json["buffers"].toArray();
    QJsonObject buffer = buffers[0].toObject();
    buffer["uri"] = QString::fromStdString(binUri);
    buffers[0] = buffer;
    json["buffers"] = buffers;
    return QJsonDocument(json).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace

std::optional<GltfContainer> GltfContainerOf(const std::string& outPath) {
    std::string extension = fs::path(outPath).extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".glb") return GltfContainer::Glb;
    if (extension == ".gltf") return GltfContainer::Gltf;
    return std::nullopt;
}

GltfExportOutcome ExportGltf(const std::string& scenePath, const std::string& outPath,
                             const std::string& generator) {
    const std::optional<GltfContainer> container = GltfContainerOf(outPath);
    if (!container) return {std::nullopt, outPath + ": the name ends neither in .glb nor in .gltf"};
    TScene scene;
    TSceneSources sources;
    try {
        sources = LoadScene(scene, scenePath, {});
    } catch (const SceneLoadError& error) {
        return {error, ""};
    }
    const GltfImages images = PicturesOf(scene);
    const bool binary = container == GltfContainer::Glb;
    const std::string stem = fs::path(outPath).stem().string();
    const GltfBuild build = BuildGltfModel(scene, sources, images, {binary, stem + "-", generator});

    const std::string binName = stem + ".bin";
    const std::string model = ModelBytes(build.model, *container, GltfUri(binName));
    std::vector<FileBytes> files{{outPath, model}};
    if (!binary) {
        const fs::path folder = fs::path(outPath).parent_path();
        if (!build.model.buffers.empty())
            files.push_back({(folder / binName).string(), BytesOf(build.model.buffers[0].data)});
        for (const auto& [name, file] : build.imageFiles)
            files.push_back({(folder / name).string(), BytesOf(images.at(file).bytes)});
    }
    if (const auto failure = ReplaceFilesBytes(files))
        return {std::nullopt, "cannot write " + failure->path + ": " + failure->reason};
    return {};
}
