// An OpenGL context with no display: Mesa through EGL on its surfaceless platform, drawing into
// a framebuffer object of the picture's size.
//
// Owns the EGL display, the context and the framebuffer with its colour and depth buffers, and
// nothing else: it sets no GL state beyond binding the framebuffer, loads no scene. Needs no
// X server, no Wayland compositor, no /dev/dri (Mesa falls back to its software renderer) and
// no writable folder, so render and thumbnail run on servers, in CI and in a file manager's
// sandbox alike. The colour buffer is RGBA 8 bits a channel and the depth buffer 24 bits, as
// the scene window's framebuffer objects under X are, so the pixels are the same.
//
// Units: pixels.
#pragma once

#include <QImage>
#include <memory>
#include <string>

struct HeadlessGLState;

class HeadlessGL {
  public:
    // A context current on this thread, drawing into a width x height framebuffer; or, with
    // no context made, the reason in error().
    HeadlessGL(int width, int height);
    ~HeadlessGL();
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // The framebuffer's colour as the window shows it: RGB, top row first. The frame's alpha
    // (0 where nothing was drawn, partial under a blended wall) is not read: taken as
    // premultiplied it would divide the colours.
    QImage ReadColour() const;

    // Whether the frame shows nothing at all: every pixel's colour and alpha still the clear
    // value of 0, as nothing drawn leaves it (a drawn wall leaves its alpha, or its colour).
    bool Blank() const;

  private:
    std::unique_ptr<HeadlessGLState> state_;
    int width_ = 0;
    int height_ = 0;
    std::string error_;
};
