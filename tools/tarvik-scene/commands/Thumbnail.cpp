// tarvik-scene thumbnail IN OUT SIZE: the scene's start view as a PNG whose longer side is SIZE,
// for file managers (packaging/tarvik.thumbnailer runs it).
//
// A thumbnailer runs on every scene a folder shows, downloaded ones included, so this is
// stricter than render: textures are read only from the scene's folder tree and the program's
// data (GuardedTextures.h), and the work runs in a child process with a memory limit and a
// 5-second deadline whose PNG appears whole or not at all (BoundedJob.h). A scene that fails to
// load gives exit status 1 and no file, which file managers remember as a failed thumbnail.
// IN is a path or a file:// URI. The picture has the window's default shape, 4:3.
#include <GL/gl.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QUrl>
#include <cmath>
#include <iostream>

#include "commands/Commands.h"
#include "commands/Options.h"
#include "library/BoundedJob.h"
#include "library/GuardedTextures.h"
#include "library/HeadlessGL.h"
#include "platform/Paths.h"
#include "scene/SceneDrawing.h"
#include "window/GLBackend.h"
#include "window/SceneOpening.h"

namespace {

// The demo scene takes a tenth of this; the readers' limits bound a texture far below it.
constexpr JobLimits ThumbnailLimits{.seconds = 5, .memoryBytes = std::size_t{1} << 30};
constexpr int LargestThumbnail = 4096;  // pixels; file managers ask for 128 to 1024

struct ThumbnailRequest {
    std::string scenePath;
    std::string imagePath;
    int width = 0;
    int height = 0;
};

// A local path from a path or a file:// URI (percent-escapes decoded); empty for a URI that
// names no local file.
std::string LocalPath(const std::string& word) {
    if (!word.starts_with("file:")) return word;
    const QUrl url(QString::fromStdString(word));
    return url.isLocalFile() ? url.toLocalFile().toStdString() : std::string();
}

ThumbnailRequest ParseRequest(std::span<char* const> args) {
    Arguments arguments(args);
    ThumbnailRequest request;
    const std::string in = arguments.TakeOperand("IN");
    request.scenePath = LocalPath(in);
    if (request.scenePath.empty()) throw UsageError("\"" + in + "\" is not a local file");
    request.imagePath = arguments.TakeOperand("OUT");
    const int size = ParseInteger(arguments.TakeOperand("SIZE"), 1, LargestThumbnail);
    arguments.ExpectEnd();
    request.width = size;
    request.height = std::max(1, int(std::lround(size * 0.75)));
    return request;
}

bool WriteAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written =
            write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (written <= 0) return false;
        done += written;
    }
    return true;
}

// The child's work: draws the start view and writes the PNG to fd. The exit status.
int DrawThumbnail(const ThumbnailRequest& request, int fd) {
    const HeadlessGL context(request.width, request.height);
    if (!context.ok()) {
        std::cerr << "tarvik-scene: " << context.error() << "\n";
        return 1;
    }
    TScene scene;
    SceneTextures textures;
    GuardedTextures guard(ReadableFolders(request.scenePath, ExecutableFolder()));
    try {
        OpenSceneInContext(scene, request.scenePath, QSize(request.width, request.height), textures,
                           {}, guard.Filter());
    } catch (...) {
        return ReportFailedOpening();
    }
    RenderFrame(WalkerAtStart(scene, 0), scene);
    glFinish();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    return context.ReadColour().save(&buffer, "PNG") && WriteAll(fd, png) ? 0 : 1;
}

}  // namespace

int RunThumbnail(std::span<char* const> args) {
    const ThumbnailRequest request = ParseRequest(args);
    if (const int missing = ReportMissingFile(request.scenePath.c_str())) return missing;
    const JobOutcome outcome = RunBoundedJob(request.imagePath, ThumbnailLimits,
                                             [&](int fd) { return DrawThumbnail(request, fd); });
    if (!outcome.done) {
        std::cerr << "tarvik-scene: no thumbnail of " << request.scenePath << ": "
                  << outcome.failure << "\n";
        return 1;
    }
    return 0;
}
