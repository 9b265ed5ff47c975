// The executable's folder and the files beside it, and the folder of the user's settings.
//
// Scene files may be written with "\" as the folder separator (they are shared between
// systems); NativePath turns those into "/" when a file is opened, while the name shown in
// messages stays as the scene wrote it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The executable's folder with a trailing "/": the folder the program file really lies in, also
// when it was started through a symbolic link (/usr/bin/tarvik -> /opt/tarvik/tarvik).
std::string ExecutableFolder();
// The same folder without the trailing separator; the root keeps its "/".
std::string ExecutableFolderNoSlash();
// Overrides the folder (tests); the value is given with its trailing "/".
void SetExecutableFolder(std::string folder);

// Where the settings file lives: the executable's folder while the program may write there
// (the build tree, an unpacked copy), else UserConfigFolder(), which may not exist yet.
// Asked anew for every read and write. With a trailing "/".
std::string SettingsFolder();
// Tarvik's folder among the user's configuration: "$XDG_CONFIG_HOME/tarvik/", or
// "$HOME/.config/tarvik/" when that variable is unset, empty or relative. With a trailing "/".
std::string UserConfigFolder();
// Makes the folder and the missing folders above it, readable by the user only (0700), as
// the user's configuration folders are made. Returns false when the folder is still missing.
bool MakeUserFolder(const std::string& folder);

std::string NativePath(std::string_view path);
// True when a regular file (not a folder) exists under the path.
bool FileExists(std::string_view path);

// FileExists for many files of one folder, at the cost of one listing of it: a name that the
// listing gives as a regular file exists; every other path (in another folder, a symbolic link,
// a name the listing lacks, a file system that gives no types) is asked with stat. So every
// answer is FileExists's, a file that changes in between aside.
class FolderFiles {
  public:
    // Lists the folder, given with its trailing separator, unless it holds more than
    // maxEntries names: a listing larger than the questions to come would cost more than it saves.
    FolderFiles(std::string folder, std::size_t maxEntries);
    bool Exists(std::string_view path) const;

  private:
    std::string folder_;                // as given, "\" read as "/"
    std::vector<std::string> regular_;  // sorted names of the regular files listed
};
