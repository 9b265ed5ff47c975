// The OpenGL binding of a window: its pixel format and its rendering context, on Qt and GLX.
//
// The window system picks the closest format to the one asked for; what is asked for is fixed
// here. Does not set any GL state and does not own the window or the context's lifetime beyond
// what the returned pointer says.
#pragma once

#include <QSize>
#include <QSurfaceFormat>
#include <memory>

class QOpenGLContext;
class QWindow;

// Double-buffered RGBA with 24 colour bits and a 32-bit depth buffer, synchronised to the
// display's refresh where the driver can.
QSurfaceFormat ScenePixelFormat();

// Gives the window the format and creates its native window, taking the closest format the
// window system has. False when it has no OpenGL drawable for the window at all.
bool SetPixelFormat(QWindow& window, const QSurfaceFormat& format);

// In the sanitizer build, keeps the GL driver a context has loaded in memory until the process
// ends (elsewhere it does nothing). The window system unloads the driver when its display
// closes, before LeakSanitizer looks; the driver's memory, reachable only from its own data,
// would then be reported as leaked under no module name. CreateGLContext calls it.
void KeepGLDriverLoaded();

// A rendering context for the window's format; null when none could be made.
std::unique_ptr<QOpenGLContext> CreateGLContext(const QWindow& window);

// Makes the context current on the window; false (and nothing current) when that fails or
// there is no context.
bool MakeCurrent(QOpenGLContext* context, QWindow& window);

// Makes no context current.
void ReleaseContext(QOpenGLContext* context);

// Makes a context current on a window for as long as it lives, and then none: MakeCurrent and
// ReleaseContext paired, also when the scope is left by an exception. Tests as true when the
// context is current; a context that could not be made current is not released.
class TCurrentContext {
  public:
    TCurrentContext(QOpenGLContext* context, QWindow& window)
        : context_(context), current_(MakeCurrent(context, window)) {}
    ~TCurrentContext() {
        if (current_) ReleaseContext(context_);
    }
    TCurrentContext(const TCurrentContext&) = delete;
    TCurrentContext& operator=(const TCurrentContext&) = delete;
    explicit operator bool() const { return current_; }

  private:
    QOpenGLContext* context_;
    bool current_;
};

void SwapBuffers(QOpenGLContext* context, QWindow& window);

// The window's client area in device pixels, as GL draws it: its size times its device pixel
// ratio, rounded.
QSize DevicePixels(const QWindow& window);
