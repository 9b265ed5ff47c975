// Textures for a scene nobody has vouched for: each file opened once, where the rules allow,
// and checked and read through that one descriptor; what the decoders get is what was checked.
//
// The rules: the file lies in a folder of ReadableFolders (no link on the way leading out), is
// a regular file of at most MaxGuardedTextureBytes, and the files read so far and it together
// are at most MaxGuardedSceneTextureBytes. The readers' own limits (TextureDecode.h) hold
// besides. A file the rules refuse, like one that is missing, reads as a file that cannot be
// opened: its material stays, untextured. Does not decide which folders are readable, and
// decodes nothing itself.
//
// Units: bytes.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "library/ReadableFolders.h"
#include "textures/TextureDecode.h"

// A texture file larger than the largest the readers take as a whole picture (an 8192-square
// RGBA JPEG's decoded buffer) is not a texture anyone means for a scene.
inline constexpr std::uintmax_t MaxGuardedTextureBytes = std::uintmax_t{256} << 20;
// All textures of one scene together: decoded, each costs about its file's size or, for JPEG,
// a multiple of it up to the readers' limit.
inline constexpr std::uintmax_t MaxGuardedSceneTextureBytes = std::uintmax_t{512} << 20;

class GuardedTextures {
  public:
    explicit GuardedTextures(ReadableFolders folders);

    // The decoders' TextureFileReader. Refers to this object, which must outlive the load;
    // safe on the decoding threads.
    TextureFileReader Reader();

    // The bytes of the file, when the rules allow it; false otherwise.
    bool Read(const std::string& fileName, std::vector<uint8_t>& bytes);

  private:
    bool Admit(std::uintmax_t size);

    ReadableFolders folders_;
    std::mutex mutex_;  // guards allowedBytes_
    std::uintmax_t allowedBytes_ = 0;
};
