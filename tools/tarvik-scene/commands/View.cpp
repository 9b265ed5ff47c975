// tarvik-scene view: the scene window without the menu, with --watch its live reload and with
// --plan the plan beside it.
#include <QApplication>

#include "commands/Commands.h"
#include "commands/LiveViewCommand.h"
#include "window/UserSettings.h"
#include "windows/LiveView.h"

TFixedSceneSettings SettingsOfTheProgram() {
    return TFixedSceneSettings(ReadSettingsFile(SettingsFileName()));
}

TLiveViewRequest TakeLiveViewRequest(Arguments& arguments, const TFixedSceneSettings& settings) {
    TLiveViewRequest request;
    request.settings = settings;
    if (const auto size = arguments.TakeOption("--size", 1)) {
        const WindowSize given = ParseSize((*size)[0]);
        request.settings.windowWidth = given.width;
        request.settings.windowHeight = given.height;
    }
    const ViewPoint viewPoint = TakeViewPoint(arguments);
    request.placeWalker = [viewPoint](TWalker& walker) { viewPoint.Apply(walker); };
    TakeWalkerSettings(arguments, request.settings);
    request.scenePath = arguments.TakeOperand("FILE");
    return request;
}

namespace {

// The settings are the given ones with the command line's options in their place.
TLiveViewRequest ParseRequest(std::span<char* const> args, const TFixedSceneSettings& settings) {
    Arguments arguments(args);
    const bool watch = arguments.TakeFlag("--watch");
    const bool plan = arguments.TakeFlag("--plan");
    TLiveViewRequest request = TakeLiveViewRequest(arguments, settings);
    request.watch = watch;
    request.plan = plan;
    arguments.ExpectEnd();
    return request;
}

}  // namespace

int RunView(char* argv0, std::span<char* const> args) {
    // Read once before Qt starts, so that a usage error or a missing file needs no display;
    // then over the settings the program would open the scene with (Setup.ini, else the
    // settings' initial values).
    if (const int missing = ReportMissingFile(ParseRequest(args, {}).scenePath.c_str()))
        return missing;
    int qtArgc = 1;
    char* qtArgv[] = {argv0, nullptr};
    QApplication application(qtArgc, qtArgv);
    return ShowLiveView(ParseRequest(args, SettingsOfTheProgram()));
}
