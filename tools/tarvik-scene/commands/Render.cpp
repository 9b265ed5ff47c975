// tarvik-scene render: one frame of a scene, drawn as the scene window draws it, into a PNG.
//
// The frame is drawn into a framebuffer object of a context with no display (HeadlessGL.h),
// opened as the scene window opens a scene (SceneOpening.h): its fixed GL state, projection,
// textures and display lists. The position
// overlay is not drawn: it is not part of the scene. Needs no X server or compositor.
#include <GL/gl.h>

#include <QImage>
#include <iostream>

#include "commands/Commands.h"
#include "commands/Options.h"
#include "library/HeadlessGL.h"
#include "window/GLBackend.h"
#include "window/SceneOpening.h"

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

}  // namespace

int RunRender(char*, std::span<char* const> args) {
    const RenderRequest request = ParseRequest(args);
    if (const int missing = ReportMissingFile(request.scenePath.c_str())) return missing;

    const HeadlessGL context(request.size.width, request.size.height);
    if (!context.ok()) {
        std::cerr << "tarvik-scene: " << context.error() << "\n";
        return 1;
    }

    TScene scene;
    SceneTextures textures;
    try {
        OpenSceneInContext(scene, request.scenePath, QSize(request.size.width, request.size.height),
                           textures, {});
    } catch (...) {
        return ReportFailedOpening();
    }
    RenderFrame(WalkerFor(request, scene), scene);
    glFinish();

    const QImage image = context.ReadColour();
    if (!image.save(QString::fromStdString(request.imagePath), "PNG")) {
        std::cerr << "tarvik-scene: cannot write " << request.imagePath << "\n";
        return 1;
    }
    return 0;
}
