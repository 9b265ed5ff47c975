// The folders whose files a thumbnail may read: the scene's own folder tree and the program's
// data, and nothing else.
//
// A thumbnailer runs on every file a folder shows, downloaded ones included, without the user
// opening any of them; a scene must not make it read /etc or another user's files. A path is
// judged by where it really leads: every symbolic link on the way is followed, so a link inside
// the scene's folder that leads outside it counts as outside. Owns the rule alone; opens no
// file and loads nothing.
#pragma once

#include <string>
#include <vector>

class ReadableFolders {
  public:
    // The folder of the scene file (real path), the program's folder (what "%e%" names) and
    // the real folders its own links lead to (the installed package's demo textures).
    ReadableFolders(const std::string& sceneFile, const std::string& programFolder);

    // True when the path exists and really lies in one of the folders or below.
    bool Allows(const std::string& path) const;

    const std::vector<std::string>& Folders() const { return folders_; }

  private:
    std::vector<std::string> folders_;  // real paths, each with a trailing "/"
};
