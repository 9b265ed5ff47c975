// Textures for a scene nobody has vouched for: only files the rules allow may be opened; the
// reader counts the others as missing and leaves their materials out with their walls, as the
// program leaves out a material whose texture file is missing.
//
// The rules: the file lies in a folder of ReadableFolders (its real path, links followed), is
// at most MaxGuardedTextureBytes long, and the files allowed so far and it together are at most
// MaxGuardedSceneTextureBytes. The readers' own limits (TextureDecode.h) hold besides. Does not
// decide which folders are readable, and loads nothing itself.
//
// Units: bytes.
#pragma once

#include <cstdint>
#include <string>

#include "library/ReadableFolders.h"
#include "scene/SceneReader.h"

// A texture file larger than the largest the readers take as a whole picture (an 8192-square
// RGBA JPEG's decoded buffer) is not a texture anyone means for a scene.
inline constexpr std::uintmax_t MaxGuardedTextureBytes = std::uintmax_t{256} << 20;
// All textures of one scene together: decoded, each costs about its file's size or, for JPEG,
// a multiple of it up to the readers' limit.
inline constexpr std::uintmax_t MaxGuardedSceneTextureBytes = std::uintmax_t{512} << 20;

class GuardedTextures {
  public:
    explicit GuardedTextures(ReadableFolders folders);

    // The reader's TextureFileFilter: whether the file may be opened, counting it against the
    // scene's total when it may. Refers to this object, which must outlive the load.
    TextureFileFilter Filter();

  private:
    bool Allows(const std::string& fileName);

    ReadableFolders folders_;
    std::uintmax_t allowedBytes_ = 0;
};
