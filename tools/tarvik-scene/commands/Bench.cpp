// tarvik-scene bench: the scene opened as the scene window opens it, and frames drawn as fast
// as the machine draws them.
//
// A real window of the given size with the window's pixel format (but no wait for the display's
// refresh), the scene opened in it by the scene window's own sequence (window/SceneOpening):
// fixed GL state, reader, textures and display lists. A frame is the window's frame without its
// pacing or overlay: UpdateMotion, RenderFrame, the swap and a glFinish, so the time covers the
// drawing itself; the unseen frame the window draws while opening comes first (warmup_ms). Then the
// scene window itself opens the scene, splash and all, and draws its first frame: opening_ms. Times
// in milliseconds.
#include <GL/gl.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <vector>

#include "commands/Commands.h"
#include "commands/Options.h"
#include "platform/GLBinding.h"
#include "scene/SceneReader.h"
#include "window/GLBackend.h"
#include "window/SceneOpening.h"
#include "window/SceneSettings.h"
#include "window/fScene.h"

namespace {

constexpr int ExposeWaitMs = 5000;

double Milliseconds(int64_t nanoseconds) {
    return double(nanoseconds) / 1e6;
}

// The value below which the given share of the sorted times lies (nearest rank).
double Percentile(const std::vector<double>& sorted, double share) {
    const auto rank = std::size_t(std::ceil(share * double(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

void Print(const char* name, double value) {
    std::cout << name << ' ' << value << '\n';
}

bool WaitForExposure(QWindow& window) {
    QElapsedTimer waited;
    waited.start();
    while (!window.isExposed() && waited.elapsed() < ExposeWaitMs)
        QGuiApplication::processEvents(QEventLoop::AllEvents, 50);
    return window.isExposed();
}

// From the start of an opening to its first frame on screen, as the scene window does both:
// splash, context, reading, textures, display lists, then one frame with its overlay, swapped
// and finished. Negative when the window never showed.
double OpeningMs(const std::string& path, WindowSize size) {
    QElapsedTimer clock;
    clock.start();
    TFixedSceneSettings settings;
    settings.windowWidth = size.width;
    settings.windowHeight = size.height;
    TfrmScena form(nullptr, settings);
    form.PrepareScene(path);
    form.show();
    if (!WaitForExposure(form)) return -1;
    form.FormPaint();
    if (const TCurrentContext current(form.GLContext(), form); current) glFinish();
    return Milliseconds(clock.nsecsElapsed());
}

// What the measuring window found: the opening's steps, the unseen frame and each frame.
struct FrameFigures {
    TSceneLoadResult opened;
    double warmUpMs = 0;
    std::vector<double> frameMs;  // sorted
};

// The scene opened in a window of its own as the scene window opens it, and frames drawn as
// fast as the machine draws them; none when there is no GL window. Throws when the load fails.
std::optional<FrameFigures> MeasureFrames(const std::string& path, WindowSize size, int frames) {
    QWindow window;
    window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    window.resize(size.width, size.height);
    QSurfaceFormat format = ScenePixelFormat();
    format.setSwapInterval(0);  // uncapped
    std::unique_ptr<QOpenGLContext> context;
    try {
        context = CreateSceneContext(window, format);
    } catch (const AppError&) {
        return std::nullopt;  // no drawable
    }
    window.show();
    if (!context || !WaitForExposure(window)) return std::nullopt;
    const TCurrentContext current(context.get(), window);
    if (!current) return std::nullopt;

    FrameFigures figures;
    TScene scene;
    SceneTextures textures;
    figures.opened = OpenSceneInContext(scene, path, DevicePixels(window), textures, {});
    TWalker walker = WalkerAtStart(scene, 0);
    QElapsedTimer clock;
    clock.start();
    DrawUnseenFrame(walker, scene);
    figures.warmUpMs = Milliseconds(clock.nsecsElapsed());

    const double keySpeed = WalkerParamsFrom(TFixedSceneSettings()).KeySpeed;
    figures.frameMs.reserve(std::size_t(frames));
    for (int i = 0; i < frames; ++i) {
        clock.restart();
        UpdateMotion(walker, scene, keySpeed);
        RenderFrame(walker, scene);
        SwapBuffers(context.get(), window);
        glFinish();
        figures.frameMs.push_back(Milliseconds(clock.nsecsElapsed()));
        QGuiApplication::processEvents();
    }
    std::sort(figures.frameMs.begin(), figures.frameMs.end());
    return figures;
}

}  // namespace

int RunBench(char* argv0, std::span<char* const> args) {
    Arguments arguments(args);
    WindowSize size;
    if (const auto given = arguments.TakeOption("--size", 1)) size = ParseSize((*given)[0]);
    int frames = 300;
    if (const auto given = arguments.TakeOption("--frames", 1))
        frames = ParseInteger((*given)[0], 1, 1'000'000);
    const std::string path = arguments.TakeOperand("FILE");
    arguments.ExpectEnd();
    if (const int missing = ReportMissingFile(path.c_str())) return missing;

    int qtArgc = 1;
    char* qtArgv[] = {argv0, nullptr};
    QApplication application(qtArgc, qtArgv);  // the scene window's splash is a widget

    std::optional<FrameFigures> figures;
    try {
        figures = MeasureFrames(path, size, frames);
    } catch (...) {
        return ReportFailedOpening();
    }
    if (!figures) {
        std::cerr << "tarvik-scene: no OpenGL window (is there an X display?)\n";
        return 1;
    }
    Print("read_ms", figures->opened.readMs);
    Print("textures_ms", figures->opened.texturesMs);
    Print("compile_ms", figures->opened.compileMs);
    Print("warmup_ms", figures->warmUpMs);
    Print("frame_ms_median", Percentile(figures->frameMs, 0.5));
    Print("frame_ms_p95", Percentile(figures->frameMs, 0.95));
    try {
        Print("opening_ms", OpeningMs(path, size));
    } catch (...) {
        return ReportFailedOpening();
    }
    return 0;
}
