// Opening a scene in a rendering context: the one sequence the scene window and tarvik-scene's
// bench follow, and the load the window's reload shares with it.
//
// Owns the order of the steps: the window given the scene's pixel format and a context, the
// fixed GL state and the projection, the file read once and handed to an observer, the scene
// read with its textures (SceneTextures, kept across loads), and the display lists. Does not own
// the context, the scene model or the textures, and draws no visible frame. Every function but
// CreateSceneContext needs the context current.
//
// Units: device pixels for client sizes, milliseconds for times.
#pragma once

#include <QSize>
#include <QSurfaceFormat>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "scene/SceneReader.h"
#include "scene/Walker.h"
#include "textures/SceneTextures.h"

class IniFile;
class QOpenGLContext;
class QWindow;

// What a load read, for a caller that reports on the scene as it is loaded (tarvik-scene's
// view). Unset in the program, which then pays nothing for it.
struct TLoadObserver {
    // The scene file as parsed, once per load (opening or reload), before the scene is read
    // from it.
    std::function<void(std::shared_ptr<const IniFile> file)> fileRead;
    // Each texture file this load decoded, with the reader's result, on the loading thread,
    // before it is made into a texture. A file unchanged since the last load is not decoded
    // again, and not reported.
    std::function<void(const std::string& fileName, const TextureDecode& decoded)> textureDecoded;
};

// What one load made of the file.
struct TSceneLoadResult {
    TSceneSources sources;
    std::size_t texturesDecoded = 0;  // files decoded; the others kept their textures
    double readMs = 0;                // from the start until the reader was through
    double texturesMs = 0;            // from there until the last texture was made
    double compileMs = 0;             // the display lists, when the opening compiled them
};

// Gives the window the format and creates its native window and a context for it. Throws
// AppError with the pixel-format assertion's text when the window system has no OpenGL drawable
// for the window; a context that cannot be made is null, which is no error: frames then draw
// nothing.
std::unique_ptr<QOpenGLContext> CreateSceneContext(QWindow& window, const QSurfaceFormat& format);

// Reads the file (parsed once, handed to observer.fileRead) into the model, and gives each
// material its texture through `textures`, decoding only files changed since their texture was
// kept. Throws as LoadScene does; then the textures this load made are for textures.Drop(), and
// the model holds what was read. Keep or Drop the textures after it.
// mayOpen, when given, refuses texture files, which then count as missing (SceneReader.h).
TSceneLoadResult LoadSceneWithTextures(TScene& scene, const std::string& fileName,
                                       SceneTextures& textures, const TLoadObserver& observer,
                                       const TextureFileFilter& mayOpen = {});
// The same with the file parsed already, by whoever wrote it.
TSceneLoadResult LoadSceneWithTextures(TScene& scene, const std::string& fileName,
                                       std::shared_ptr<const IniFile> file, SceneTextures& textures,
                                       const TLoadObserver& observer,
                                       const TextureFileFilter& mayOpen = {});

// Whether the file holds exactly this text.
bool FileHolds(const std::string& fileName, std::string_view text);

// The opening in a fresh context: the fixed GL state, LoadSceneWithTextures (its textures kept),
// the display lists compiled, and the projection of the client area. The driver's work is
// finished after each step, so that each time is its own.
TSceneLoadResult OpenSceneInContext(TScene& scene, const std::string& fileName, QSize client,
                                    SceneTextures& textures, const TLoadObserver& observer,
                                    const TextureFileFilter& mayOpen = {});

// The driver prepares each texture and drawing state on its first use: one frame drawn and
// finished while nothing is shown spares the walk's first frames that work. The first visible
// frame clears it.
void DrawUnseenFrame(const TWalker& walker, const TScene& scene);
