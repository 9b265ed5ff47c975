// tarvik-scene bench: the scene opened as the scene window opens it, and frames drawn as fast
// as the machine draws them.
//
// A real window of the given size with the window's pixel format (but no wait for the display's
// refresh), its fixed GL state, the program's reader, texture loader and display lists. A
// frame is the window's frame without its pacing or overlay: UpdateMotion, RenderFrame, the
// swap and a glFinish, so the time covers the drawing itself. Times in milliseconds.
#include <GL/gl.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "Commands.h"
#include "Options.h"
#include "platform/GLBinding.h"
#include "platform/Messages.h"
#include "scene/SceneReader.h"
#include "textures/Textures.h"
#include "window/GLBackend.h"
#include "window/SceneSettings.h"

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
    QGuiApplication application(qtArgc, qtArgv);

    QWindow window;
    window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    window.resize(size.width, size.height);
    QSurfaceFormat format = ScenePixelFormat();
    format.setSwapInterval(0);  // uncapped
    std::unique_ptr<QOpenGLContext> context;
    if (SetPixelFormat(window, format)) context = CreateGLContext(window);
    window.show();
    if (!context || !WaitForExposure(window) || !MakeCurrent(context.get(), window)) {
        std::cerr << "tarvik-scene: no OpenGL window (is there an X display?)\n";
        return 1;
    }
    SetFixedGLState();

    // The reader's time is the load's time less the texture loader's.
    QElapsedTimer clock;
    int64_t textureNs = 0;
    const TextureLoader timedLoader = [&](const std::string& fileName, uint32_t& texture) {
        QElapsedTimer textureClock;
        textureClock.start();
        TextureFromFile(fileName, texture);
        textureNs += textureClock.nsecsElapsed();
    };
    TScene scene;
    clock.start();
    try {
        LoadScene(scene, path, timedLoader);
    } catch (const std::exception& failure) {
        ShowErrorReport(failure.what());
        return 1;
    }
    glFinish();
    const int64_t loadNs = clock.nsecsElapsed();

    clock.restart();
    CompileScene(scene);
    glFinish();
    const int64_t compileNs = clock.nsecsElapsed();

    TWalker walker = WalkerAtStart(scene, 0);
    const QSize client = DevicePixels(window);
    SetProjection(client.width(), client.height());

    std::vector<double> frameMs;
    frameMs.reserve(std::size_t(frames));
    for (int i = 0; i < frames; ++i) {
        clock.restart();
        UpdateMotion(walker, scene, WalkerParamsFrom(TFixedSceneSettings()).KeySpeed);
        RenderFrame(walker, scene);
        SwapBuffers(context.get(), window);
        glFinish();
        frameMs.push_back(Milliseconds(clock.nsecsElapsed()));
        QGuiApplication::processEvents();
    }
    ReleaseContext(context.get());

    std::sort(frameMs.begin(), frameMs.end());
    Print("read_ms", Milliseconds(loadNs - textureNs));
    Print("textures_ms", Milliseconds(textureNs));
    Print("compile_ms", Milliseconds(compileNs));
    Print("frame_ms_median", Percentile(frameMs, 0.5));
    Print("frame_ms_p95", Percentile(frameMs, 0.95));
    return 0;
}
