// The thumbnailer's rules for texture files, kept on the descriptor that is read.
#include "library/GuardedTextures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

GuardedTextures::GuardedTextures(ReadableFolders folders) : folders_(std::move(folders)) {}

TextureFileReader GuardedTextures::Reader() {
    return [this](const std::string& fileName, std::vector<uint8_t>& bytes) {
        return Read(fileName, bytes);
    };
}

bool GuardedTextures::Admit(std::uintmax_t size) {
    const std::lock_guard lock(mutex_);
    if (size > MaxGuardedTextureBytes || allowedBytes_ + size > MaxGuardedSceneTextureBytes)
        return false;
    allowedBytes_ += size;
    return true;
}

bool GuardedTextures::Read(const std::string& fileName, std::vector<uint8_t>& bytes) {
    const int fd = folders_.Open(fileName);
    if (fd < 0) return false;
    struct stat info {};
    bool ok =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && Admit(std::uintmax_t(info.st_size));
    if (ok) {
        // The size admitted is the most that is read: a file that grows meanwhile is cut there.
        bytes.resize(std::size_t(info.st_size));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
            if (got < 0 && errno == EINTR) continue;
            ok = got > 0;
            if (ok) done += std::size_t(got);
        }
    }
    ::close(fd);
    return ok;
}
