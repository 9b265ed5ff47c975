// The folders a thumbnail may read from, and opening a file beneath one of them.
#include "library/ReadableFolders.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {

constexpr int OpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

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

// The folder of folders that holds real, by its index; -1 for none.
int FolderHolding(const std::vector<std::string>& folders, const std::string& real) {
    for (std::size_t i = 0; i < folders.size(); ++i)
        if (real.compare(0, folders[i].size(), folders[i]) == 0) return int(i);
    return -1;
}

int OpenAt2(int folderFd, const std::string& relative) {
    open_how how{};
    how.flags = OpenFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return int(::syscall(SYS_openat2, folderFd, relative.c_str(), &how, sizeof how));
}

}  // namespace

ReadableFolders::ReadableFolders(const std::string& sceneFile, const std::string& programFolder) {
    const auto add = [this](const std::string& real) {
        if (real.empty()) return;
        const int fd = ::open(real.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        folders_.push_back(AsFolder(real));
        folderFds_.push_back(fd);
    };
    std::error_code error;
    add(RealPath(fs::absolute(NativePath(sceneFile), error).parent_path()));
    const fs::path program(NativePath(programFolder));
    add(RealPath(program));
    // Only the links lying in the program's folder itself: the package made them, a scene did
    // not.
    for (const fs::directory_entry& entry : fs::directory_iterator(program, error)) {
        if (entry.is_symlink(error) && entry.is_directory(error)) add(RealPath(entry.path()));
    }
}

ReadableFolders::~ReadableFolders() {
    for (const int fd : folderFds_) ::close(fd);
}

ReadableFolders::ReadableFolders(ReadableFolders&& other) noexcept
    : folders_(std::move(other.folders_)),
      folderFds_(std::move(other.folderFds_)),
      resolution_(other.resolution_) {
    other.folderFds_.clear();
}

// The path is taken apart into a folder's descriptor and the way on from there, on the real
// path of its own folder; the kernel then follows that way without leaving the folder, whatever
// changed since.
int ReadableFolders::Open(const std::string& path) const {
    if (resolution_ == BeneathResolution::CheckAfterOpen) return OpenCheckingAfter(path);
    std::error_code error;
    const fs::path absolute = fs::absolute(NativePath(path), error);
    const std::string name = absolute.filename().string();
    const std::string folder = AsFolder(RealPath(absolute.parent_path()));
    const int holder = folder == "/" || name.empty() ? -1 : FolderHolding(folders_, folder);
    if (holder < 0) {
        errno = EACCES;
        return -1;
    }
    const std::string relative = folder.substr(folders_[std::size_t(holder)].size()) + name;
    const int fd = OpenAt2(folderFds_[std::size_t(holder)], relative);
    // A kernel without openat2, or a sandbox's seccomp filter that does not know it.
    if (fd < 0 && (errno == ENOSYS || errno == EPERM || errno == E2BIG))
        return OpenCheckingAfter(path);
    return fd;
}

int ReadableFolders::OpenCheckingAfter(const std::string& path) const {
    const int fd = ::open(NativePath(path).c_str(), OpenFlags);
    if (fd < 0) return -1;
    if (FolderHolding(folders_, RealPath("/proc/self/fd/" + std::to_string(fd))) < 0) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}
