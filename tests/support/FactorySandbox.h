// The sandbox GNOME's thumbnail factory runs a thumbnailer in (gnome-desktop's
// gnome-desktop-thumbnail-script.c, add_bwrap), as a bubblewrap command line: /usr read-only,
// the merged top folders as links into it (or bound where they are folders), the output folder
// as /tmp, the file read-only under the name the factory gives it, no namespace shared, the
// environment cleared, the sandbox ending with its parent. The factory's seccomp filter is left
// out. The program's folder is bound read-only where it lies, standing for the package's place
// under /usr.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The file's name inside, and the output's.
inline const std::string FactoryInput = "/tmp/gnome-desktop-file-to-thumbnail.tvk";
inline const std::string FactoryOutput = "/tmp/gnome-desktop-thumbnailer.png";

// bwrap's words, from its path on, for tarvik-scene in programFolder to thumbnail scene into
// outFolder at size pixels.
inline std::vector<std::string> FactorySandboxWords(const std::string& programFolder,
                                                    const std::string& scene,
                                                    const std::string& outFolder, int size) {
    std::vector<std::string> words{
        "/usr/bin/bwrap",   "--ro-bind",       "/usr", "/usr", "--ro-bind-try",
        "/etc/ld.so.cache", "/etc/ld.so.cache"};
    for (const char* merged : {"bin", "lib64", "lib", "sbin"}) {
        const std::filesystem::path top = std::filesystem::path("/") / merged;
        if (!std::filesystem::exists(top)) continue;
        if (std::filesystem::is_symlink(top))
            words.insert(words.end(), {"--symlink", "/usr/" + std::string(merged), top.string()});
        else
            words.insert(words.end(), {"--ro-bind", top.string(), top.string()});
    }
    words.insert(words.end(), {"--proc",      "/proc",
                               "--dev",       "/dev",
                               "--chdir",     "/",
                               "--setenv",    "GIO_USE_VFS",
                               "local",       "--unshare-all",
                               "--clearenv",  "--die-with-parent",
                               "--ro-bind",   programFolder,
                               programFolder, "--bind",
                               outFolder,     "/tmp",
                               "--ro-bind",   scene,
                               FactoryInput,  programFolder + "/tarvik-scene",
                               "thumbnail",   FactoryInput,
                               FactoryOutput, std::to_string(size)});
    return words;
}
