// The executable's folder, and paths as scene files write them.
#include "platform/Paths.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace {

std::string FolderOfRunningExecutable() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !exe.has_parent_path()) {
        return "./";
    }
    std::string folder = exe.parent_path().string();
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// Resolved on first use; the program has one thread, the tests set it before use.
std::optional<std::string>& StoredFolder() {
    static std::optional<std::string> folder;
    return folder;
}

}  // namespace

std::string ExecutableFolder() {
    auto& folder = StoredFolder();
    if (!folder) {
        folder = FolderOfRunningExecutable();
    }
    return *folder;
}

std::string ExecutableFolderNoSlash() {
    std::string folder = ExecutableFolder();
    if (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

void SetExecutableFolder(std::string folder) {
    StoredFolder() = std::move(folder);
}

std::string NativePath(std::string_view path) {
    std::string native(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

bool FileExists(std::string_view path) {
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    return std::filesystem::is_regular_file(NativePath(path), error);
}
