// The executable's folder and the files beside it.
//
// Scene files may be written with "\" as the folder separator (they are shared between
// systems); NativePath turns those into "/" when a file is opened, while the name shown in
// messages stays as the scene wrote it.
#pragma once

#include <string>
#include <string_view>

// The executable's folder with a trailing "/".
std::string ExecutableFolder();
// The same folder without the trailing separator; the root keeps its "/".
std::string ExecutableFolderNoSlash();
// Overrides the folder (tests); the value is given with its trailing "/".
void SetExecutableFolder(std::string folder);

std::string NativePath(std::string_view path);
// True when a regular file (not a folder) exists under the path.
bool FileExists(std::string_view path);
