// The GL side of a scene frame.
#include "window/GLBackend.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <numbers>

void SetFixedGLState() {
    glClearColor(0, 0, 0, 0);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClearDepth(1.0);
    // Blending itself stays off: the drawing turns it on around transparent materials.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_TEXTURE_2D);
}

void SetProjection(int clientWidth, int clientHeight) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(VerticalFieldOfView, double(clientWidth) / double(clientHeight), 0.01, 50);
    glViewport(0, 0, clientWidth, clientHeight);
}

double HorizontalFieldOfView(int clientWidth, int clientHeight) {
    constexpr double radiansPerDegree = std::numbers::pi / 180;
    const double halfHeight = std::tan(VerticalFieldOfView / 2 * radiansPerDegree);
    const double aspect = double(clientWidth) / double(clientHeight);
    return 2 * std::atan(halfHeight * aspect) / radiansPerDegree;
}

TSight SightThrough(double x, double y) {
    std::array<GLdouble, 16> projection{}, modelView{};
    std::array<GLint, 4> viewport{};
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.data());
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    // GL counts rows from the bottom.
    const double windowX = viewport[0] + x, windowY = viewport[1] + viewport[3] - y;
    TSight sight;
    gluUnProject(windowX, windowY, 0, modelView.data(), projection.data(), viewport.data(),
                 &sight.from.x, &sight.from.y, &sight.from.z);
    gluUnProject(windowX, windowY, 1, modelView.data(), projection.data(), viewport.data(),
                 &sight.to.x, &sight.to.y, &sight.to.z);
    return sight;
}

void BlitOverlay(const TRgbaView& image, int left, int top, int clientWidth, int clientHeight) {
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, clientWidth, 0, clientHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The raster position is set inside the viewport and then moved: a position set outside
    // it would be invalid and nothing would be drawn in a small window.
    glRasterPos2i(0, 0);
    glBitmap(0, 0, 0, 0, float(left), float(clientHeight - top - image.height), nullptr);
    glDrawPixels(image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}
