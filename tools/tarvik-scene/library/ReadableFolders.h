// The folders whose files a thumbnail may read: the scene's own folder tree and the program's
// data, and nothing else; and the one way a file in them is opened.
//
// A thumbnailer runs on every file a folder shows, downloaded ones included, without the user
// opening any of them; a scene must not make it read /etc or another user's files. A file is
// judged by where it really leads, and judged on the descriptor that is then read, not on a
// name looked at earlier: a link swapped in between the look and the read leads nowhere. Owns
// the rule and a descriptor of each folder; lists no folder outside them, and reads nothing.
#pragma once

#include <string>
#include <vector>

// How a path is followed beneath a folder.
enum class BeneathResolution {
    Kernel,          // openat2 with RESOLVE_BENEATH: no step leaves the folder
    CheckAfterOpen,  // a plain open, then the opened file's real path checked (/proc/self/fd)
};

class ReadableFolders {
  public:
    // The folder of the scene file (real path), the program's folder (what "%e%" names) and
    // the real folders its own links lead to (the installed package's demo textures). A
    // relative scene path lies in the working folder.
    ReadableFolders(const std::string& sceneFile, const std::string& programFolder);
    ~ReadableFolders();
    ReadableFolders(ReadableFolders&& other) noexcept;
    ReadableFolders(const ReadableFolders&) = delete;
    ReadableFolders& operator=(const ReadableFolders&) = delete;
    ReadableFolders& operator=(ReadableFolders&&) = delete;

    // A descriptor open for reading on the file, when it really lies in one of the folders or
    // below, no link on the way leading out; else -1 with errno set. The file is opened without
    // blocking (a FIFO) and without becoming a terminal; what it is, is for the caller to check
    // on the descriptor. Kernel resolution falls back to CheckAfterOpen where the kernel (or a
    // seccomp filter) refuses openat2 itself.
    int Open(const std::string& path) const;

    const std::vector<std::string>& Folders() const { return folders_; }
    // Tests make the fallback the rule.
    void Resolve(BeneathResolution how) { resolution_ = how; }

  private:
    int OpenCheckingAfter(const std::string& path) const;

    std::vector<std::string> folders_;  // real paths, each with a trailing "/"
    std::vector<int> folderFds_;        // O_PATH descriptors of folders_, in the same order
    BeneathResolution resolution_ = BeneathResolution::Kernel;
};
