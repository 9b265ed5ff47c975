// tarvik-scene edit: the live view with the plan editing the scene file; a file that does not
// exist yet is offered as a new scene.
#include <QApplication>
#include <QMessageBox>
#include <iostream>

#include "commands/Commands.h"
#include "commands/LiveViewCommand.h"
#include "library/SceneText.h"
#include "platform/AtomicWrite.h"
#include "platform/Paths.h"

namespace {

// A new scene's floor is of a texture the package ships beside the executable.
constexpr const char* NewSceneTextures = "%e%/textury/";
constexpr const char* NewSceneTexture = "dlazba.jpg";

TLiveViewRequest ParseRequest(std::span<char* const> args, const TFixedSceneSettings& settings) {
    Arguments arguments(args);
    TLiveViewRequest request = TakeLiveViewRequest(arguments, settings);
    request.watch = true;
    request.plan = true;
    request.edit = true;
    arguments.ExpectEnd();
    return request;
}

// Asks whether to make the missing file a new scene, and makes it; false, with the reason on
// standard error, when it is not made.
bool MakeNewScene(const std::string& path) {
    const QString question =
        QString::fromStdString(path) +
        " does not exist.\n\nMake it a new scene: a floor, one material and a start?";
    if (QMessageBox::question(nullptr, "tarvik-scene edit", question,
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes) != QMessageBox::Yes) {
        std::cerr << "tarvik-scene: " << path << ": no such file\n";
        return false;
    }
    if (const auto failure =
            ReplaceFileBytes(path, NewSceneText(NewSceneTextures, NewSceneTexture))) {
        std::cerr << "tarvik-scene: " << path << ": cannot be made: " << *failure << '\n';
        return false;
    }
    return true;
}

}  // namespace

int RunEdit(char* argv0, std::span<char* const> args) {
    // A usage error needs no display.
    const std::string path = ParseRequest(args, {}).scenePath;
    int qtArgc = 1;
    char* qtArgv[] = {argv0, nullptr};
    QApplication application(qtArgc, qtArgv);
    if (!FileExists(path) && !MakeNewScene(path)) return 1;
    return ShowLiveView(ParseRequest(args, SettingsOfTheProgram()));
}
