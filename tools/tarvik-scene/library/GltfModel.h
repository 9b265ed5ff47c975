// A loaded scene as a glTF 2.0 model (tinygltf's): what every other 3D tool reads.
//
// The mapping:
//  - one glTF material per Tarvik material, double-sided (Tarvik draws every wall from both
//    sides), blended when transparent, its texture sampled with linear filters and repeated;
//  - one node per object (a wall, or a box with its faces), named by its key, holding a mesh of
//    two triangles per wall with the texture coordinates Tarvik draws with, tiling included;
//    an object whose material number matches no material is drawn by Tarvik as nothing, and
//    is a node without a mesh here;
//  - the walker's start as a camera node at his eye, turned by the start angles, with Tarvik's
//    vertical field of view and near and far planes;
//  - in extras: each material's ID, section, texture file (its path from the scene file's
//    folder, or its name alone when it lies elsewhere), densities and passable and transparent
//    flags; each object's key and material number; the scene's parameters.
// Tarvik's axes are glTF's (+y up, a yaw of 0 looks along -z) and scene units are metres, so
// no node is rotated or scaled for the change of format.
//
// Pure: scene and pictures in, model out; writes no file (GltfExport.h does).
//
// Units: metres (scene units), radians in the model, degrees in Tarvik's own values.
#pragma once

#include <tiny_gltf.h>

#include <map>
#include <string>

#include "library/GltfImages.h"
#include "scene/SceneReader.h"
#include "scene/uScena.h"

struct GltfOptions {
    // Where the model's pictures go: into its binary buffer (.glb), or as files beside a
    // .gltf, named imagePrefix + the texture file's stem + the picture's extension.
    bool imagesInBuffer = true;
    std::string imagePrefix;
    std::string generator;  // the asset's "generator": the tool and its version
};

// The pictures by texture file name, as materials name them; a material whose file is not
// among them is untextured (white), as Tarvik draws a texture that could not be made.
using GltfImages = std::map<std::string, GltfImage>;

struct GltfBuild {
    tinygltf::Model model;
    // For pictures placed beside: each image's file name (its uri percent-decoded) with the
    // texture file it comes from.
    std::map<std::string, std::string> imageFiles;
};

// A file name beside the model as a glTF uri: a relative reference, every character but
// RFC 3986's unreserved ones percent-encoded ("my scene #1.bin" -> "my%20scene%20%231.bin").
std::string GltfUri(const std::string& fileName);

GltfBuild BuildGltfModel(const TScene& scene, const TSceneSources& sources,
                         const GltfImages& images, const GltfOptions& options);
