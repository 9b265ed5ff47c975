// The OpenGL binding on QSurfaceFormat and QOpenGLContext.
#include "platform/GLBinding.h"

#include <QOpenGLContext>
#include <QWindow>
#include <cmath>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

void KeepGLDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    // Walks the shared objects already mapped into the process, so the driver is found by the
    // "_dri.so" in its path, without a fixed location.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so")) {
                // RTLD_NOLOAD loads nothing new and only adds RTLD_NODELETE to the object already
                // in memory; the returned handle can be dropped, as the object now stays until
                // exit.
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            }
            // Zero continues the walk, so every matching object is pinned.
            return 0;
        },
        nullptr);
#endif
}

QSurfaceFormat ScenePixelFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::NoProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(32);
    format.setStencilBufferSize(0);
    format.setSwapInterval(1);
    return format;
}

bool SetPixelFormat(QWindow& window, const QSurfaceFormat& format) {
    // Surface type and format go in before create(), which makes the native window from them; a
    // format set later would not be applied to it.
    window.setSurfaceType(QSurface::OpenGLSurface);
    window.setFormat(format);
    window.create();
    return window.handle() != nullptr && window.supportsOpenGL();
}

std::unique_ptr<QOpenGLContext> CreateGLContext(const QWindow& window) {
    auto context = std::make_unique<QOpenGLContext>();
    // After create() this is the format actually obtained, so SetPixelFormat comes first.
    context->setFormat(window.format());
    if (window.screen()) context->setScreen(window.screen());
    if (!context->create()) return nullptr;
    // Only after create(), when the driver has been loaded.
    KeepGLDriverLoaded();
    return context;
}

bool MakeCurrent(QOpenGLContext* context, QWindow& window) {
    return context != nullptr && context->makeCurrent(&window);
}

void ReleaseContext(QOpenGLContext* context) {
    if (context != nullptr) context->doneCurrent();
}

void SwapBuffers(QOpenGLContext* context, QWindow& window) {
    if (context != nullptr) context->swapBuffers(&window);
}

QSize DevicePixels(const QWindow& window) {
    const qreal ratio = window.devicePixelRatio();
    // Halves round away from zero: 801 by 601 at ratio 1.5 gives 1201.5 by 901.5, so 1202 by 902.
    return {int(std::lround(window.width() * ratio)), int(std::lround(window.height() * ratio))};
}
