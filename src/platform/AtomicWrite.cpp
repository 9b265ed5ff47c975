// Atomic file replacement.
#include "platform/AtomicWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "platform/Paths.h"

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

int ReplaceFile(const std::string& target, std::string_view bytes, const struct stat* original) {
    const std::filesystem::path targetPath(target);
    const std::filesystem::path folder =
        targetPath.has_parent_path() ? targetPath.parent_path() : std::filesystem::path(".");
    std::string temporary = (folder / ("." + targetPath.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    const auto step = [&error](bool done) {
        if (!done && error == 0) error = errno != 0 ? errno : EIO;
    };
    step(::fchmod(fd, original ? (original->st_mode & 07777) : NewFileMode()) == 0);
    if (error == 0 && original && ::geteuid() == 0) {
        // Keeps the owner of a file that root rewrites; a failure leaves root's, which is fine.
        std::ignore = ::fchown(fd, original->st_uid, original->st_gid);
    }
    errno = 0;  // a write of nothing sets none
    if (error == 0) step(WriteAll(fd, bytes));
    if (error == 0) step(::fsync(fd) == 0);
    step(::close(fd) == 0);
    if (error == 0) step(::rename(temporary.c_str(), target.c_str()) == 0);
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);  // makes the rename itself durable; best effort
        ::close(folderFd);
    }
    return 0;
}

std::string WriteTarget(const std::string& native) {
    std::error_code error;
    if (std::filesystem::is_symlink(native, error)) {
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(native, error);
        if (!error) {
            return resolved.string();
        }
    }
    return native;
}

std::optional<std::string> ReplaceFileBytes(const std::string& path, std::string_view bytes) {
    const std::string target = WriteTarget(NativePath(path));
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) return std::strerror(errno);
    // The rename would replace a file its mode marks read-only, even for root: a text editor
    // refuses such a file, and so does this.
    if (exists &&
        (::geteuid() == 0 ? (info.st_mode & 0222) == 0 : ::access(target.c_str(), W_OK) != 0))
        return std::strerror(EACCES);
    const int error = ReplaceFile(target, bytes, exists ? &info : nullptr);
    if (error != 0) return std::strerror(error);
    return std::nullopt;
}
