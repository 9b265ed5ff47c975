// The GL side of a scene frame, shared by the scene window and tarvik-scene's render and bench.
//
// Owns the fixed GL state that a scene is drawn with, the projection and the blit that lays
// the position overlay over a frame; the frame itself is RenderFrame of scene/SceneDrawing
// (which clears once and draws), included here so that one header serves. Does not make a
// context current, swap buffers or load textures, and knows no window: every function needs a
// current context and takes sizes in device pixels.
#pragma once

#include <cstdint>

#include "scene/SceneDrawing.h"
#include "scene/ScenePicking.h"

// The state set once when a scene opens: depth test, smooth shading, 2D texturing, the blend
// function of transparent materials (blending itself stays off).
void SetFixedGLState();

// The perspective projection (VerticalFieldOfView, near 0.01, far 50) and the viewport of a
// client area. Leaves the projection matrix selected.
inline constexpr double VerticalFieldOfView = 30;  // degrees
void SetProjection(int clientWidth, int clientHeight);
// The horizontal angle that projection shows of a client area, in degrees.
double HorizontalFieldOfView(int clientWidth, int clientHeight);

// The line of sight through a point of the client area, in device pixels from its top-left
// corner (a pixel's middle is half a pixel in), from the near plane to the far one, as the
// frame drawn last shows it: through the projection, the viewport and the model-view transform
// that frame left in place.
TSight SightThrough(double x, double y);

// RGBA pixels, bottom row first and rows packed, as glDrawPixels reads them.
struct TRgbaView {
    int width = 0, height = 0;
    const uint8_t* pixels = nullptr;
};

// Puts the image on the frame with its top-left corner at device pixel (left, top) of the
// client area, keeping the frame's pixels where the image is transparent. GL 1.1 only.
void BlitOverlay(const TRgbaView& image, int left, int top, int clientWidth, int clientHeight);
