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

void SwapBuffers(QOpenGLContext* context, QWindow& window);

// The window's client area in device pixels, as GL draws it: its size times its device pixel
// ratio, rounded.
QSize DevicePixels(const QWindow& window);
