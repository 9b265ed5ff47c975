// Opening a scene in a rendering context.
#include "window/SceneOpening.h"

#include <GL/gl.h>

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QWindow>

#include "platform/Errors.h"
#include "platform/GLBinding.h"
#include "platform/Ini.h"
#include "window/GLBackend.h"

namespace {

// The pixel-format assertion's text as users have always seen it: the unit and line in it are
// part of the message, not a place in this file.
constexpr const char* PixelFormatFailure = "Chyba při nastavení PFD. (fScene, line 178)";

double Milliseconds(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

std::unique_ptr<QOpenGLContext> CreateSceneContext(QWindow& window, const QSurfaceFormat& format) {
    if (!SetPixelFormat(window, format)) throw AppError(PixelFormatFailure);
    return CreateGLContext(window);
}

// The file is parsed here rather than by LoadScene, so that the observer gets what the reader
// read. Texture files are decoded on worker threads while the reader goes on; the textures are
// made in material order once the reader is through.
TSceneLoadResult LoadSceneWithTextures(TScene& scene, const std::string& fileName,
                                       SceneTextures& textures, const TLoadObserver& observer,
                                       const TextureFileFilter& mayOpen) {
    QElapsedTimer clock;
    clock.start();
    TSceneLoadResult result;
    auto file = std::make_shared<const IniFile>(IniFile::Load(fileName));
    if (observer.fileRead) observer.fileRead(file);
    result.texturesDecoded = textures.Load(
        [&](const TextureLoader& loader) {
            ReadScene(scene, result.sources, *file, fileName, loader, mayOpen);
            result.readMs = Milliseconds(clock);
        },
        observer.textureDecoded);
    result.texturesMs = Milliseconds(clock) - result.readMs;
    return result;
}

TSceneLoadResult OpenSceneInContext(TScene& scene, const std::string& fileName, QSize client,
                                    SceneTextures& textures, const TLoadObserver& observer,
                                    const TextureFileFilter& mayOpen) {
    SetFixedGLState();
    TSceneLoadResult result = LoadSceneWithTextures(scene, fileName, textures, observer, mayOpen);
    textures.Keep();
    glFinish();
    QElapsedTimer clock;
    clock.start();
    CompileScene(scene);
    glFinish();
    result.compileMs = Milliseconds(clock);
    SetProjection(client.width(), client.height());
    return result;
}

void DrawUnseenFrame(const TWalker& walker, const TScene& scene) {
    RenderFrame(walker, scene);
    glFinish();
}
