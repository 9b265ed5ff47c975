// How every command reports what stops it before or while it opens a scene (Commands.h): a
// missing file, and a failure that escaped the opening.
#include <exception>
#include <iostream>

#include "commands/Commands.h"
#include "library/Findings.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

int ReportMissingFile(const char* path) {
    if (FileExists(path)) return 0;
    std::cerr << "tarvik-scene: " << path << ": no such file\n";
    return 1;
}

int ReportFailedOpening() {
    try {
        throw;
    } catch (const SceneLoadError& failure) {
        std::cerr << LoadFailureLine(failure) << '\n';
    } catch (const std::exception& failure) {
        ShowErrorReport(failure.what());
    }
    return 1;
}
