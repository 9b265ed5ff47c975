// The folders a thumbnail may read from, judged on real paths.
#include "library/ReadableFolders.h"

#include <filesystem>

#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {

// The real path of an existing file or folder, or nothing.
std::string RealPath(const fs::path& path) {
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    return error ? std::string() : real.string();
}

std::string AsFolder(std::string real) {
    if (!real.empty() && real.back() != '/') real += '/';
    return real;
}

}  // namespace

ReadableFolders::ReadableFolders(const std::string& sceneFile, const std::string& programFolder) {
    const auto add = [this](const std::string& real) {
        if (!real.empty()) folders_.push_back(AsFolder(real));
    };
    add(RealPath(fs::path(NativePath(sceneFile)).parent_path()));
    const fs::path program(NativePath(programFolder));
    add(RealPath(program));
    // Only the links lying in the program's folder itself: the package made them, a scene did
    // not.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(program, error)) {
        if (entry.is_symlink(error) && entry.is_directory(error)) add(RealPath(entry.path()));
    }
}

bool ReadableFolders::Allows(const std::string& path) const {
    std::string real = RealPath(NativePath(path));
    if (real.empty()) return false;
    for (const std::string& folder : folders_) {
        if (real.compare(0, folder.size(), folder) == 0) return true;
    }
    return false;
}
