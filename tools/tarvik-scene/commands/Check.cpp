// tarvik-scene check: the findings of each scene file, one line each as editors and CI read
// them ("FILE:LINE: warning: [section] key: text"), and a last line that counts the warnings
// of all files.
#include <iostream>

#include "commands/Commands.h"
#include "commands/Options.h"
#include "library/SceneChecks.h"

namespace {

// The findings of one file, printed; false when it is missing or fails to load.
bool CheckFile(const std::string& path, std::size_t& warnings) {
    if (ReportMissingFile(path.c_str())) return false;
    const SceneLoad load = LoadSceneWithoutGL(path, ReaderMessages::Keep);
    const std::vector<TFinding> findings = CheckScene(load.Facts());
    for (const TFinding& finding : findings) std::cout << FindingLine(finding) << '\n';
    warnings += CountWarnings(findings);
    return !load.error;
}

}  // namespace

int RunCheck(std::span<char* const> args) {
    Arguments arguments(args);
    const std::vector<std::string> paths = arguments.TakeOperands("FILE");
    arguments.ExpectEnd();
    std::size_t count = 0;
    bool allLoaded = true;
    for (const std::string& path : paths) allLoaded = CheckFile(path, count) && allLoaded;
    std::cout << count << (count == 1 ? " warning" : " warnings") << '\n';
    return allLoaded ? 0 : 1;
}
