// Fixtures that change the process's surroundings while they live: a small tmpfs mounted on a
// folder (a full disk, a read-only folder, also for root) and an environment variable.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// A small tmpfs mounted on a folder while it lives; only root may mount.
class ScopedTmpfs {
  public:
    explicit ScopedTmpfs(const std::filesystem::path& where) : path_(where) {
        std::filesystem::create_directories(path_);
        mounted_ = ::geteuid() == 0 &&
                   ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
    }
    ~ScopedTmpfs() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    bool MakeReadOnly() const {
        return ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
    }
    // Writes a filler file until the file system has no block left.
    bool Fill() const {
        std::FILE* filler = std::fopen((path_ / "filler").c_str(), "wb");
        if (!filler) return false;
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        const bool full = errno == ENOSPC;
        std::fclose(filler);
        return full;
    }

  private:
    std::filesystem::path path_;
    bool mounted_ = false;
};

// Sets an environment variable, or unsets it for std::nullopt, and restores it at the end.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        Set(value);
    }
    ~ScopedEnv() { Set(previous_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void Set(const std::optional<std::string>& value) const {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> previous_;
};
