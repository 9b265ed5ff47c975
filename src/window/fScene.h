// The scene window: one walk through one scene, in a borderless OpenGL window.
//
// Owns the window, its rendering context (and with it the scene's textures and display lists),
// the camera state, the loading splash and the position overlay. The scene model itself is the
// program-wide Scene; the motion, input rules and drawing live in scene/ and window/WalkerInput.
// The context is current only while a scene opens, during a frame and inside a resize.
//
// Units: pixels for the window and the cursor, degrees and scene units for the camera.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWindow>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "scene/Walker.h"
#include "window/SceneSettings.h"
#include "window/WalkerInput.h"

class QEventLoop;
class QOpenGLContext;
class QWidget;
class TfrmPracuji;

// The GL state set once when a scene opens (context current): depth test, smooth shading,
// 2D texturing, the blend function of transparent materials.
void SetFixedGLState();

// The perspective projection (30 degrees vertical, near 0.01, far 50) and the viewport of a
// client area (context current). Leaves the projection matrix selected.
void SetProjection(int clientWidth, int clientHeight);

// The overlay's five lines for a camera: the angles and the stored, negated position.
std::array<std::string, 5> OverlayLines(const TWalker& walker);

// Paces frames at 60 per second on a monotonic clock: each frame is due one period after the
// one before, so the rate holds on average whatever the timer's granularity; a frame that runs
// late by more than a period starts the schedule afresh instead of bursting to catch up.
class TFramePacer {
  public:
    static constexpr int64_t PeriodNs = 1'000'000'000 / 60;

    void Start();
    // Milliseconds to wait from now until the next frame is due.
    int NextWaitMs();

  private:
    QElapsedTimer clock_;
    int64_t due_ = 0;
};

class TfrmScena : public QWindow {
  public:
    TfrmScena(QWidget* owner, const TSceneSettings& settings);
    ~TfrmScena() override;  // FormDestroy: the context goes, and the scene's GL objects with it

    // Opens the scene and walks it modally; returns the modal result when the window has
    // closed. Throws when the opening fails, having removed the splash and shown the cursor.
    int OpenScene(const std::string& fileName);

    // The two halves of OpenScene: everything up to showing the window, and the modal walk.
    // Tests and benchmarks use the first to show the window without a modal run.
    void PrepareScene(const std::string& fileName);
    int ShowModal();

    // One frame: motion, drawing, overlay, swap.
    void FormPaint();

    void SetupPixelFormat();
    void SetupProjection();  // context current
    void DrawOverlay();      // context current, before the swap

    TWalker& Walker() { return walker_; }
    const TWalker& Walker() const { return walker_; }
    QOpenGLContext* GLContext() const { return glContext_.get(); }

    // The input handlers: thin forwards to window/WalkerInput.
    void FormKeyDown(uint16_t key);
    void FormKeyUp(uint16_t key);
    void FormKeyPress(char32_t ch);
    void FormMouseMove(int32_t x, int32_t y);

  protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void UpdateMotion();
    void RenderFrame();
    void tmCasovacTimer();
    void FormResize();
    void FormClose();
    void SizeAndCentre(int width, int height);
    TWindowRect WindowRect() const;
    void PlaceCursorHome();
    void HideCursor();
    void RestoreCursor();

    const TSceneSettings& settings_;
    std::unique_ptr<QOpenGLContext> glContext_;
    TWalker walker_;
    TMouseLook mouse_;
    TWalkerParams params_;  // made from the settings when the scene opens
    std::unique_ptr<TfrmPracuji> splash_;
    QTimer tmCasovac;
    TFramePacer pacer_;
    QEventLoop* modalRun_ = nullptr;
    bool cursorHidden_ = false;

    std::array<std::string, 5> overlayLines_;
    QImage overlayImage_;  // RGBA, bottom row first, as glDrawPixels reads it
};
