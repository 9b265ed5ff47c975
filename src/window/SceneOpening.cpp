// Opening a scene in a rendering context.
#include "window/SceneOpening.h"

#include <GL/gl.h>

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QWindow>
#include <fstream>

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
    TSceneLoadResult result = LoadSceneWithTextures(
        scene, fileName, std::make_shared<const IniFile>(IniFile::Load(fileName)), textures,
        observer, mayOpen);
    result.readMs = Milliseconds(clock) - result.texturesMs;  // the parse is the reader's too
    return result;
}

TSceneLoadResult LoadSceneWithTextures(TScene& scene, const std::string& fileName,
                                       std::shared_ptr<const IniFile> file, SceneTextures& textures,
                                       const TLoadObserver& observer,
                                       const TextureFileFilter& mayOpen) {
    QElapsedTimer clock;
    clock.start();
    TSceneLoadResult result;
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

bool FileHolds(const std::string& fileName, std::string_view text) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) return false;
    file.seekg(0, std::ios::end);
    if (!file || std::size_t(file.tellg()) != text.size()) return false;
    file.seekg(0);
    std::string bytes(text.size(), '\0');
    file.read(bytes.data(), std::streamsize(bytes.size()));
    return bool(file) && bytes == text;
}

void DrawUnseenFrame(const TWalker& walker, const TScene& scene) {
    RenderFrame(walker, scene);
    glFinish();
}
