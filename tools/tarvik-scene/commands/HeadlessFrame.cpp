// A frame with no display, for render and thumbnail.
#include "commands/HeadlessFrame.h"

#include <GL/gl.h>

#include <QBuffer>
#include <QByteArray>
#include <iostream>

#include "commands/Commands.h"
#include "library/HeadlessGL.h"
#include "scene/SceneDrawing.h"
#include "window/SceneOpening.h"

std::optional<HeadlessFrame> DrawHeadlessFrame(const HeadlessFrameRequest& request) {
    // Declared before the scene and the textures, so it is destroyed after them and their cleanup
    // still has a context.
    const HeadlessGL context(request.width, request.height);
    if (!context.ok()) {
        std::cerr << "tarvik-scene: " << context.error() << "\n";
        return std::nullopt;
    }
    TScene scene;
    SceneTextures textures(DecodeWorkersForMachine(), request.readTexture);
    try {
        OpenSceneInContext(scene, request.scenePath, QSize(request.width, request.height), textures,
                           {}, request.keepMaterial);
    } catch (...) {
        // Must be called inside the handler: it rethrows the exception in flight to tell a load
        // error from others.
        ReportFailedOpening();
        return std::nullopt;
    }
    if (request.beforeFrame) request.beforeFrame(scene);
    TWalker walker = WalkerAtStart(scene, 0);
    // Overrides the start position just set; without --feet or --angles the walker keeps it.
    request.viewPoint.Apply(walker);
    RenderFrame(walker, scene);
    // Waits until the drawing has completed before the picture is read back.
    glFinish();
    return HeadlessFrame{context.ReadColour(), context.Blank()};
}

std::string PngBytes(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A failed save gives an empty string, which callers test before writing anything.
    return image.save(&buffer, "PNG") ? png.toStdString() : std::string();
}
