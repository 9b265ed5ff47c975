// The thumbnailer's rules for texture files.
#include "library/GuardedTextures.h"

#include <filesystem>

#include "platform/Paths.h"

GuardedTextures::GuardedTextures(ReadableFolders folders) : folders_(std::move(folders)) {}

TextureFileFilter GuardedTextures::Filter() {
    return [this](const std::string& fileName) { return Allows(fileName); };
}

bool GuardedTextures::Allows(const std::string& fileName) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(NativePath(fileName), error);
    const bool allowed = !error && folders_.Allows(fileName) && size <= MaxGuardedTextureBytes &&
                         allowedBytes_ + size <= MaxGuardedSceneTextureBytes;
    if (allowed) allowedBytes_ += size;
    return allowed;
}
