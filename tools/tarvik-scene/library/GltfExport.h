// Exporting a scene file as glTF 2.0: a .glb with its pictures inside, or a .gltf with its
// buffer (.bin) and pictures written beside it, all named after it.
//
// The scene is read by the program's reader, with no texture made; each texture file is read
// once (GltfImages.h) and the model built by GltfModel.h; tinygltf writes the JSON and the
// binary chunks. The reader's messages about textures go where the message boxes go. Prints
// nothing.
#pragma once

#include <optional>
#include <string>

#include "scene/SceneReader.h"

struct GltfExportOutcome {
    std::optional<SceneLoadError> loadError;  // the scene failed to load; nothing was written
    std::string writeError;                   // the files could not be written
    bool ok() const { return !loadError && writeError.empty(); }
};

// Writes outPath, binary when its name ends in ".glb" (any case), JSON otherwise.
GltfExportOutcome ExportGltf(const std::string& scenePath, const std::string& outPath,
                             const std::string& generator);
