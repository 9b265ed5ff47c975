// tarvik-scene render: one frame of a scene, drawn as the scene window draws it, into a PNG.
//
// The frame is drawn offscreen, into a framebuffer object of a context on an offscreen surface,
// with the window's fixed GL state, projection, textures and display lists. The position
// overlay is not drawn: it is not part of the scene. Needs an X display (Xvfb will do).
#include <GL/gl.h>

#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <iostream>

#include "commands/Commands.h"
#include "commands/Options.h"
#include "library/Findings.h"
#include "platform/GLBinding.h"
#include "platform/Messages.h"
#include "scene/SceneReader.h"
#include "textures/Textures.h"
#include "window/GLBackend.h"

namespace {

struct RenderRequest {
    std::string scenePath;
    std::string imagePath;
    WindowSize size;
    ViewPoint viewPoint;
};

RenderRequest ParseRequest(std::span<char* const> args) {
    Arguments arguments(args);
    RenderRequest request;
    if (const auto size = arguments.TakeOption("--size", 1)) request.size = ParseSize((*size)[0]);
    request.viewPoint = TakeViewPoint(arguments);
    request.scenePath = arguments.TakeOperand("FILE");
    request.imagePath = arguments.TakeOperand("OUT.png");
    arguments.ExpectEnd();
    return request;
}

// The walker as a walk begins, moved and turned as the request asks.
TWalker WalkerFor(const RenderRequest& request, const TScene& scene) {
    TWalker walker = WalkerAtStart(scene, 0);
    request.viewPoint.Apply(walker);
    return walker;
}

// The colour buffer exactly as the window shows it. The frame's alpha (0 where nothing was
// drawn, partial under a blended wall) is not read: taken as premultiplied alpha, as the
// framebuffer object's own picture takes it, it would divide the colours.
QImage ReadColourBuffer(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    // The picture's rows begin on 4-byte boundaries, as GL packs them by default.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, image.bits());
    return image.mirrored();  // GL's rows run bottom up
}

}  // namespace

int RunRender(char* argv0, std::span<char* const> args) {
    const RenderRequest request = ParseRequest(args);
    if (const int missing = ReportMissingFile(request.scenePath.c_str())) return missing;

    int qtArgc = 1;
    char* qtArgv[] = {argv0, nullptr};
    QGuiApplication application(qtArgc, qtArgv);

    QOffscreenSurface surface;
    surface.setFormat(ScenePixelFormat());
    surface.create();
    QOpenGLContext context;
    context.setFormat(ScenePixelFormat());
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface)) {
        std::cerr << "tarvik-scene: no OpenGL context (is there an X display?)\n";
        return 1;
    }
    KeepGLDriverLoaded();
    QOpenGLFramebufferObject frame(request.size.width, request.size.height,
                                   QOpenGLFramebufferObject::Depth);
    if (!frame.isValid() || !frame.bind()) {
        std::cerr << "tarvik-scene: no framebuffer of " << request.size.width << "x"
                  << request.size.height << "\n";
        return 1;
    }

    SetFixedGLState();
    TScene scene;
    try {
        LoadScene(scene, request.scenePath, TextureFromFile);
    } catch (const SceneLoadError& failure) {
        std::cerr << LoadFailureLine(failure) << '\n';
        return 1;
    } catch (const std::exception& failure) {
        ShowErrorReport(failure.what());
        return 1;
    }
    CompileScene(scene);
    SetProjection(request.size.width, request.size.height);
    RenderFrame(WalkerFor(request, scene), scene);
    glFinish();

    const QImage image = ReadColourBuffer(request.size.width, request.size.height);
    frame.release();
    context.doneCurrent();
    if (!image.save(QString::fromStdString(request.imagePath), "PNG")) {
        std::cerr << "tarvik-scene: cannot write " << request.imagePath << "\n";
        return 1;
    }
    return 0;
}
