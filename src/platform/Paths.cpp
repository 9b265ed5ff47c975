// The executable's folder, the settings' folder, and paths as scene files write them.
#include "platform/Paths.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <utility>

namespace {

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string FolderOfRunningExecutable() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !exe.has_parent_path()) {
        return "./";
    }
    return WithTrailingSlash(exe.parent_path().string());
}

// Resolved on first use; the program has one thread, the tests set it before use.
std::optional<std::string>& StoredFolder() {
    static std::optional<std::string> folder;
    return folder;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) {
        return home;
    }
    const passwd* user = ::getpwuid(::getuid());
    return user && user->pw_dir ? user->pw_dir : "";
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

std::string SettingsFolder() {
    // The settings file is replaced through a new file beside it, so the folder itself must be
    // writable; access() also answers "no" on a read-only mount, for root too.
    const std::string folder = ExecutableFolder();
    return ::access(folder.c_str(), W_OK) == 0 ? folder : UserConfigFolder();
}

std::string UserConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The base directory rules ignore a relative path in the variable.
    const std::string base = config && config[0] == '/' ? config : HomeFolder() + "/.config";
    return WithTrailingSlash(base) + "tarvik/";
}

bool MakeUserFolder(const std::string& folder) {
    std::filesystem::path made;
    for (const auto& part : std::filesystem::path(folder)) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    std::error_code error;
    return std::filesystem::is_directory(folder, error);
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
    // stat follows a symbolic link to what it names, as opening the file will.
    struct stat info {};
    return ::stat(NativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

FolderFiles::FolderFiles(std::string folder, std::size_t maxEntries) : folder_(NativePath(folder)) {
    if (folder_.empty() || folder_.back() != '/') return;
    DIR* listing = ::opendir(folder_.c_str());
    if (!listing) return;
    std::size_t entries = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (++entries > maxEntries) {
            regular_.clear();
            break;
        }
        if (entry->d_type == DT_REG) regular_.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    std::sort(regular_.begin(), regular_.end());
    // A folder may be readable but not searchable: it lists its names, yet stat finds none of
    // them. One name that stat finds shows the folder searchable, and so every name in it.
    if (!regular_.empty() && !FileExists(folder_ + regular_.front())) regular_.clear();
}

bool FolderFiles::Exists(std::string_view path) const {
    const std::string native = NativePath(path);
    if (!regular_.empty() && native.starts_with(folder_)) {
        const std::string_view name = std::string_view(native).substr(folder_.size());
        if (name.find('/') == std::string_view::npos &&
            std::binary_search(regular_.begin(), regular_.end(), name, std::less<>())) {
            return true;
        }
    }
    return FileExists(native);
}
