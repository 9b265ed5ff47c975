// A small shown window with the scene window's pixel format and a current GL context: what the
// GL tests draw into and read pixels back from.
#pragma once

#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QTest>
#include <QWindow>
#include <memory>

#include "platform/GLBinding.h"

class GLTestWindow {
  public:
    ~GLTestWindow() { ReleaseContext(context_.get()); }

    // Shows a borderless square window at (left, top) and makes its context current.
    testing::AssertionResult Open(int left, int top, int size) {
        return Open(left, top, size, size);
    }
    testing::AssertionResult Open(int left, int top, int width, int height) {
        window_.setFlags(Qt::Window | Qt::FramelessWindowHint);
        window_.setGeometry(left, top, width, height);
        if (!SetPixelFormat(window_, ScenePixelFormat()))
            return testing::AssertionFailure() << "no OpenGL pixel format";
        context_ = CreateGLContext(window_);
        if (!context_) return testing::AssertionFailure() << "no OpenGL context";
        window_.show();
        if (!QTest::qWaitForWindowExposed(&window_))
            return testing::AssertionFailure() << "the window was never exposed";
        if (!MakeCurrent(context_.get(), window_))
            return testing::AssertionFailure() << "the context cannot be made current";
        return testing::AssertionSuccess();
    }

  private:
    QWindow window_;
    std::unique_ptr<QOpenGLContext> context_;  // destroyed before its window
};
