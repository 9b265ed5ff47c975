// tarvik-scene thumbnail IN OUT SIZE: the scene's start view as a PNG whose longer side is SIZE,
// for file managers (packaging/tarvik.thumbnailer runs it).
//
// A thumbnailer runs on every scene a folder shows, downloaded ones included, often in a
// sandbox that shows it the scene file and nothing beside it; so this is stricter than render
// and more forgiving:
//  - textures are read only from the scene's folder tree and the program's data, each file
//    opened once and checked on what was opened (GuardedTextures.h);
//  - a wall whose texture cannot be read is drawn in a plain shaded colour, not left out, so
//    that the scene's shape shows (PreviewShading.h);
//  - the work runs in a child process with a memory limit and a 5-second deadline, which dies
//    with the thumbnailer, and whose PNG appears whole or not at all (BoundedJob.h); the
//    child keeps no shader cache, so nothing is written outside OUT's folder;
//  - a scene that fails to load, or whose picture would show nothing of it (an empty or
//    unreadable file), gives exit status 1 and no file, which file managers remember as a
//    failed thumbnail.
// IN is a path or a file:// URI (FileUri.h). The picture has the window's default shape, 4:3.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "commands/Commands.h"
#include "commands/HeadlessFrame.h"
#include "commands/Options.h"
#include "library/BoundedJob.h"
#include "library/FileUri.h"
#include "library/GuardedTextures.h"
#include "library/PreviewShading.h"
#include "platform/Paths.h"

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

ThumbnailRequest ParseRequest(std::span<char* const> args) {
    Arguments arguments(args);
    ThumbnailRequest request;
    const std::string in = arguments.TakeOperand("IN");
    const std::optional<std::string> path = LocalPathOf(in);
    if (!path || path->empty()) throw UsageError("\"" + in + "\" is not a local file");
    request.scenePath = *path;
    request.imagePath = arguments.TakeOperand("OUT");
    const int size = ParseInteger(arguments.TakeOperand("SIZE"), 1, LargestThumbnail);
    arguments.ExpectEnd();
    request.width = size;
    request.height = std::max(1, int(std::lround(size * 0.75)));
    return request;
}

bool WriteAll(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) return false;
        done += std::size_t(written);
    }
    return true;
}

// The child's work: draws the start view and writes the PNG to fd. The exit status.
int DrawThumbnail(const ThumbnailRequest& request, int fd) {
    // Mesa keeps compiled shaders in the user's cache folder; a thumbnailer writes nothing
    // outside OUT's folder.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    GuardedTextures guard(ReadableFolders(request.scenePath, ExecutableFolder()));
    HeadlessFrameRequest frameRequest;
    frameRequest.scenePath = request.scenePath;
    frameRequest.width = request.width;
    frameRequest.height = request.height;
    // Every material is kept: one whose texture the guard refuses or cannot find is shaded.
    frameRequest.keepMaterial = [](const std::string&) { return true; };
    frameRequest.readTexture = guard.Reader();
    frameRequest.beforeFrame = ShadeUntexturedMaterials;
    const std::optional<HeadlessFrame> frame = DrawHeadlessFrame(frameRequest);
    if (!frame) return 1;
    if (frame->blank) {
        std::cerr << "tarvik-scene: " << request.scenePath << ": the picture shows nothing\n";
        return 1;
    }
    const std::string png = PngBytes(frame->image);
    return !png.empty() && WriteAll(fd, png) ? 0 : 1;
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
