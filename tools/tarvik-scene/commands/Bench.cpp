// tarvik-scene bench: the scene opened as the scene window opens it, and frames drawn as fast
// as the machine draws them.
//
// A real window of the given size with the window's pixel format (but no wait for the display's
// refresh), its fixed GL state, the program's reader, texture loader and display lists. A
// frame is the window's frame without its pacing or overlay: UpdateMotion, RenderFrame, the
// swap and a glFinish, so the time covers the drawing itself; the unseen frame the window draws
// while opening comes first (warmup_ms). Then the scene window itself opens the scene, splash
// and all, and draws its first frame: opening_ms. Times in milliseconds.
#include <GL/gl.h>

#include <QElapsedTimer>
#include <QApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "commands/Commands.h"
#include "commands/Options.h"
#include "library/Findings.h"
#include "platform/GLBinding.h"
#include "platform/Messages.h"
#include "scene/SceneReader.h"
#include "textures/TextureBatch.h"
#include "window/GLBackend.h"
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
    if (MakeCurrent(form.GLContext(), form)) {
        glFinish();
        ReleaseContext(form.GLContext());
    }
    return Milliseconds(clock.nsecsElapsed());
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

    // The textures are decoded while the file is read and made after it: the reader's time
    // runs to the end of the reading, the textures' from there to the last texture made.
    QElapsedTimer clock;
    int64_t readNs = 0;
    TScene scene;
    clock.start();
    try {
        TextureBatch textures;
        textures.Load([&](const TextureLoader& loader) {
            LoadScene(scene, path, loader);
            readNs = clock.nsecsElapsed();
        });
    } catch (const SceneLoadError& failure) {
        std::cerr << LoadFailureLine(failure) << '\n';
        return 1;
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

    // The frame the scene window draws unseen while its splash is up (see TfrmScena).
    clock.restart();
    RenderFrame(walker, scene);
    glFinish();
    const int64_t warmUpNs = clock.nsecsElapsed();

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
    Print("read_ms", Milliseconds(readNs));
    Print("textures_ms", Milliseconds(loadNs - readNs));
    Print("compile_ms", Milliseconds(compileNs));
    Print("warmup_ms", Milliseconds(warmUpNs));
    Print("frame_ms_median", Percentile(frameMs, 0.5));
    Print("frame_ms_p95", Percentile(frameMs, 0.95));
    try {
        Print("opening_ms", OpeningMs(path, size));
    } catch (const std::exception& failure) {
        ShowErrorReport(failure.what());
        return 1;
    }
    return 0;
}
