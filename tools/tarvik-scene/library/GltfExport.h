// Exporting a scene file as glTF 2.0: a .glb with its pictures inside, or a .gltf with its
// buffer (.bin) and pictures written beside it, all named after it.
//
// The scene is read by the program's reader, with no texture made; each texture file is read
// once (GltfImages.h) and the model built by GltfModel.h; tinygltf writes the JSON and the
// binary chunks into memory. Every file lands whole or not at all: a .glb is written beside
// its name and renamed into place, and a .gltf's files are renamed only once all of them are
// written (AtomicWrite.h), so a failed export leaves no new file and an older export as it was.
// The reader's messages about textures go where the message boxes go. Prints nothing.
#pragma once

#include <optional>
#include <string>

#include "scene/SceneReader.h"

struct GltfExportOutcome {
    std::optional<SceneLoadError> loadError;  // the scene failed to load; nothing was written
    std::string writeError;                   // the files could not be written
    bool ok() const { return !loadError && writeError.empty(); }
};

enum class GltfContainer {
    Glb,   // one binary file holding the model, its buffer and its pictures
    Gltf,  // JSON, with the buffer (.bin) and the pictures in files beside it
};

// The container an output's name asks for: ".glb" or ".gltf" in any case; none for any other
// name.
std::optional<GltfContainer> GltfContainerOf(const std::string& outPath);

// Writes outPath in the container its name asks for; a name that asks for none is a
// writeError, and nothing is written.
GltfExportOutcome ExportGltf(const std::string& scenePath, const std::string& outPath,
                             const std::string& generator);
