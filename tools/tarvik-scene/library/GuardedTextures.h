// Textures for a scene nobody has vouched for: only files the rules allow are loaded, and the
// materials of the others are left out with their walls, as the program leaves out a material
// whose texture file is missing.
//
// The rules: the file lies in a folder of ReadableFolders (its real path, links followed), is
// at most MaxGuardedTextureBytes long, and the files loaded so far and it together are at most
// MaxGuardedSceneTextureBytes. The readers' own limits (TextureDecode.h) hold besides. Does not
// decide which folders are readable, and makes no GL call itself: the loader passed in does.
//
// Units: bytes.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "library/ReadableFolders.h"
#include "scene/SceneReader.h"
#include "scene/uScena.h"

// A texture file larger than the largest the readers take as a whole picture (an 8192-square
// RGBA JPEG's decoded buffer) is not a texture anyone means for a scene.
inline constexpr std::uintmax_t MaxGuardedTextureBytes = std::uintmax_t{256} << 20;
// All textures of one scene together: decoded, each costs about its file's size or, for JPEG,
// a multiple of it up to the readers' limit.
inline constexpr std::uintmax_t MaxGuardedSceneTextureBytes = std::uintmax_t{512} << 20;

class GuardedTextures {
  public:
    GuardedTextures(ReadableFolders folders, TextureLoader load);

    // A TextureLoader: loads the file through the loader given, or refuses it and remembers it.
    // Refers to this object, which must outlive the load.
    TextureLoader Loader();

    const std::set<std::string>& Refused() const { return refused_; }

  private:
    void Load(const std::string& fileName, uint32_t& texture);

    ReadableFolders folders_;
    TextureLoader load_;
    std::uintmax_t loadedBytes_ = 0;
    std::set<std::string> refused_;  // file names as the reader built them
};

// Takes the materials whose texture file is among the files out of the scene, and links every
// wall anew to the first remaining material of its object's number, as the reader would have
// linked it had those files been missing. The sources keep describing the file as read.
void LeaveOutMaterials(TScene& scene, const TSceneSources& sources,
                       const std::set<std::string>& files);
