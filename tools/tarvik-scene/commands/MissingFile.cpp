// ReportMissingFile (Commands.h): the one look at the file system that every command makes
// before it parses the scene.
#include <iostream>

#include "commands/Commands.h"
#include "platform/Paths.h"

int ReportMissingFile(const char* path) {
    if (FileExists(path)) return 0;
    std::cerr << "tarvik-scene: " << path << ": no such file\n";
    return 1;
}
