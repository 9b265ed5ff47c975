// tarvik-scene walk: a walk replayed from commands on standard input, without a window.
//
// The walker starts as the scene window starts him: at the start position and angles,
// standing, no key held, the next mouse move only recording the position; FallStep is 0 as at
// program start. The window is taken to lie at screen position (0, 0), so the cursor's screen
// position is the client position. Moving the cursor back into the window, as the window does
// when it leaves the keep box, makes a mouse move there, as it does on the desktop.
#include <QList>
#include <QString>
#include <iostream>
#include <sstream>

#include "commands/Commands.h"
#include "commands/Options.h"
#include "library/Findings.h"
#include "library/NumberText.h"
#include "library/SceneLoad.h"
#include "window/WalkerInput.h"

namespace {

struct WalkState {
    const TScene& scene;
    TWalker walker;
    TMouseLook mouse;
    TWalkerParams params;
    TWindowRect window;
    long frame = 0;
};

void PrintFrame(const WalkState& walk) {
    const TWalker& w = walk.walker;
    std::cout << walk.frame;
    for (const double value :
         {w.PosX, w.PosY, w.PosZ, w.UhelX, w.UhelY, w.VSpeed, w.FallStep, w.EyeHeight})
        std::cout << ' ' << ShortestNumber(value);
    std::cout << '\n';
}

void MouseMove(WalkState& walk, TPoint client) {
    // Screen = client: the window is at (0, 0).
    const auto recentre =
        WalkerMouseMove(walk.walker, walk.mouse, walk.params, client, client, walk.window);
    if (recentre)
        WalkerMouseMove(walk.walker, walk.mouse, walk.params, *recentre, *recentre, walk.window);
}

char32_t FirstCodePoint(const std::string& text) {
    const QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return decoded.isEmpty() ? 0 : decoded.toUcs4().value(0);
}

// Runs one command line; false when the walk ends (Esc closes the window).
bool RunCommand(WalkState& walk, const std::string& line, int lineNumber) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    const auto expect = [&](std::size_t count) {
        if (words.size() != count)
            throw UsageError("line " + std::to_string(lineNumber) + ": " + command + " takes " +
                             std::to_string(count) + " value(s)");
    };

    if (command.empty() || command.starts_with('#')) return true;
    if (command == "frames") {
        expect(1);
        const int count = ParseInteger(words[0], 0, 100'000'000);
        for (int i = 0; i < count; ++i) {
            UpdateMotion(walk.walker, walk.scene, walk.params.KeySpeed);
            ++walk.frame;
            PrintFrame(walk);
        }
    } else if (command == "down") {
        expect(1);
        const auto key = uint16_t(ParseInteger(words[0], 0, 65535));
        if (WalkerKeyDown(walk.walker, walk.scene, key) == KeyResult::CloseWindow) return false;
    } else if (command == "up") {
        expect(1);
        WalkerKeyUp(walk.walker, uint16_t(ParseInteger(words[0], 0, 65535)));
    } else if (command == "char") {
        expect(1);
        WalkerKeyPress(walk.walker, walk.scene, FirstCodePoint(words[0]));
    } else if (command == "mouse") {
        expect(2);
        MouseMove(walk, {ParseInteger(words[0], -1'000'000, 1'000'000),
                         ParseInteger(words[1], -1'000'000, 1'000'000)});
    } else {
        throw UsageError("line " + std::to_string(lineNumber) + ": unknown command \"" + command +
                         "\"");
    }
    return true;
}

// The walker parameters as the scene window makes them from the settings' values.
TWalkerParams ParamsFromSettings(Arguments& arguments) {
    TFixedSceneSettings settings;
    TakeWalkerSettings(arguments, settings);
    return WalkerParamsFrom(settings);
}

}  // namespace

int RunWalk(std::span<char* const> args) {
    Arguments arguments(args);
    const TWalkerParams params = ParamsFromSettings(arguments);
    WindowSize size;
    if (const auto given = arguments.TakeOption("--size", 1)) size = ParseSize((*given)[0]);
    const std::string path = arguments.TakeOperand("FILE");
    arguments.ExpectEnd();
    if (const int missing = ReportMissingFile(path.c_str())) return missing;

    SceneLoad load = LoadSceneWithoutGL(path, ReaderMessages::Show);
    if (load.error) {
        std::cerr << LoadFailureLine(*load.error) << '\n';
        return 1;
    }
    WalkState walk{load.scene,
                   WalkerAtStart(load.scene, 0),
                   {.Recentre = true},
                   params,
                   {0, 0, size.width, size.height}};

    int lineNumber = 0;
    for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!RunCommand(walk, line, ++lineNumber)) break;
    }
    return 0;
}
