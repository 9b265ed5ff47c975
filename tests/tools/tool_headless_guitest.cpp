// tarvik-scene render with no display: run under env -i (no DISPLAY, no WAYLAND_DISPLAY, no
// HOME), its picture is, pixel for pixel, the frame the window system's GL draws under X for
// the same scene, view and size.
#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include "ToolRun.h"
#include "commands/Options.h"
#include "platform/GLBinding.h"
#include "platform/Paths.h"
#include "scene/SceneDrawing.h"
#include "scene/SceneReader.h"
#include "textures/Textures.h"
#include "window/GLBackend.h"

namespace {

const std::string DemoScene = TARVIK_BINARY_DIR "/scene.tvk";

struct View {
    const char* name;
    std::vector<std::string> options;  // render's
    TVertex feet;
    double pitch, yaw;
};

// The frame under X: a context of the scene window's format on an offscreen surface of the
// display, drawing into a framebuffer object, as the window's GL draws.
QImage DrawUnderX(const View& view, int width, int height) {
    QOffscreenSurface surface;
    surface.setFormat(ScenePixelFormat());
    surface.create();
    QOpenGLContext context;
    context.setFormat(ScenePixelFormat());
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface)) return {};
    KeepGLDriverLoaded();  // the sanitizer build's leak check sees the driver's own memory
    QOpenGLFramebufferObject frame(width, height, QOpenGLFramebufferObject::Depth);
    frame.bind();
    SetExecutableFolder(TARVIK_BINARY_DIR "/");  // %e%, as the tool sees it
    SetFixedGLState();
    TScene scene;
    LoadScene(scene, DemoScene, TextureFromFile);
    CompileScene(scene);
    SetProjection(width, height);
    TWalker walker = WalkerAtStart(scene, 0);
    ViewPoint{view.feet, std::pair{view.pitch, view.yaw}}.Apply(walker);
    RenderFrame(walker, scene);
    QImage image(width, height, QImage::Format_RGB888);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, image.bits());
    frame.release();
    context.doneCurrent();
    return image.mirrored();
}

QImage RenderWithoutDisplay(const ScopedTempDir& dir, const View& view, const std::string& size) {
    const std::string png = dir.folder() + view.name + ".png";
    std::vector<std::string> words{
        "-i", TARVIK_BINARY_DIR "/tarvik-scene", "render", DemoScene, png, "--size", size};
    words.insert(words.end(), view.options.begin(), view.options.end());
    const ToolResult result = RunProgram(dir, "/usr/bin/env", words);
    EXPECT_EQ(result.status, 0) << result.err;
    return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB888);
}

// Views of the demo scene: textures tiled on walls and floor, the blended glass and curtain,
// a box, steps seen from above.
TEST(RenderWithoutDisplay, PixelsAreThoseDrawnUnderX) {
    const View views[] = {
        {"start", {}, {0, 0.15, 4}, 0, 0},
        {"glass", {"--feet", "2.5", "0.15", "1", "--angles", "5", "-40"}, {2.5, 0.15, 1}, 5, -40},
        {"steps", {"--feet", "0", "1.5", "-6", "--angles", "35", "160"}, {0, 1.5, -6}, 35, 160},
    };
    ScopedTempDir dir;
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        const QImage headless = RenderWithoutDisplay(dir, view, "160x120");
        const QImage underX = DrawUnderX(view, 160, 120);
        ASSERT_FALSE(underX.isNull()) << "no GL context under X";
        ASSERT_EQ(headless.size(), underX.size());
        int differing = 0;
        for (int y = 0; y < underX.height(); ++y)
            for (int x = 0; x < underX.width(); ++x)
                differing += headless.pixel(x, y) != underX.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
