// Atomic file replacement.
#include "platform/AtomicWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <tuple>
#include <vector>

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

std::filesystem::path FolderOf(const std::string& target) {
    const std::filesystem::path targetPath(target);
    return targetPath.has_parent_path() ? targetPath.parent_path() : std::filesystem::path(".");
}

// The bytes in a new temporary file beside the target, written, synced and closed, with the
// original's mode (and, for root, its owner). 0, or the errno of the step that failed; then no
// temporary file is left.
int WriteTemporary(const std::string& target, std::string_view bytes, const struct stat* original,
                   std::string& temporary) {
    const std::filesystem::path name = std::filesystem::path(target).filename();
    temporary = (FolderOf(target) / ("." + name.string() + ".XXXXXX")).string();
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
    if (error != 0) ::unlink(temporary.c_str());
    return error;
}

// Makes the renames in the folder durable; best effort.
void SyncFolder(const std::string& target) {
    const int folderFd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

// A file about to be replaced: where the write goes, and the original's status when it exists.
struct Replacement {
    std::string target;
    std::optional<struct stat> original;
    std::string temporary;
};

// The target of path and its original; 0, or why it may not be replaced as an errno.
int PrepareTarget(const std::string& path, Replacement& replacement) {
    replacement.target = WriteTarget(NativePath(path));
    struct stat info {};
    if (::stat(replacement.target.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    // The rename would replace a file its mode marks read-only, even for root: a text editor
    // refuses such a file, and so does this.
    if (::geteuid() == 0 ? (info.st_mode & 0222) == 0
                         : ::access(replacement.target.c_str(), W_OK) != 0)
        return EACCES;
    replacement.original = info;
    return 0;
}

std::string Reason(int error) {
    return error == EINVAL ? "not a regular file" : std::strerror(error);
}

}  // namespace

int ReplaceFile(const std::string& target, std::string_view bytes, const struct stat* original) {
    std::string temporary;
    if (const int error = WriteTemporary(target, bytes, original, temporary)) return error;
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return error;
    }
    SyncFolder(target);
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
    const FileBytes file{path, bytes};
    if (const auto failure = ReplaceFilesBytes({&file, 1})) return failure->reason;
    return std::nullopt;
}

std::optional<FileWriteFailure> ReplaceFilesBytes(std::span<const FileBytes> files) {
    std::vector<Replacement> written;
    const auto fail = [&written](const std::string& path, int error) {
        for (const Replacement& done : written) ::unlink(done.temporary.c_str());
        return FileWriteFailure{path, Reason(error)};
    };
    for (const FileBytes& file : files) {
        Replacement replacement;
        if (const int error = PrepareTarget(file.path, replacement)) return fail(file.path, error);
        const struct stat* original = replacement.original ? &*replacement.original : nullptr;
        if (const int error =
                WriteTemporary(replacement.target, file.bytes, original, replacement.temporary))
            return fail(file.path, error);
        written.push_back(std::move(replacement));
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (::rename(written[i].temporary.c_str(), written[i].target.c_str()) != 0) {
            const int error = errno;
            // The files renamed before stay new; the rest are left as they were.
            written.erase(written.begin(), written.begin() + std::ptrdiff_t(i));
            return fail(files[i].path, error);
        }
    }
    for (const Replacement& done : written) SyncFolder(done.target);
    return std::nullopt;
}
