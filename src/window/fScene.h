// The scene window (TfrmScena: the form, "frm", of the scene, "scéna"; "f" units hold a form):
// one walk through one scene, in a borderless OpenGL window.
//
// Owns the window's lifecycle, its rendering context (and with it the scene's textures and
// display lists), the walker's state, the mouse look and the loading splash. The scene model
// itself is the program-wide Scene. What it calls: the opening and loading in window/SceneOpening
// (with the textures kept across reloads), the GL set-up and frame in window/GLBackend,
// the overlay in window/Overlay, the pacing in window/FramePacer, the motion in scene/Walker,
// the input rules in window/WalkerInput, and for a Ctrl+click the line of sight of
// window/GLBackend and the picking of scene/ScenePicking. The context is current only while a
// scene opens, during a frame, inside a resize and for a pick.
//
// Units: pixels for the window and the cursor (logical; GL works in device pixels), degrees
// and scene units for the walker.
#pragma once

#include <QPointF>
#include <QTimer>
#include <QWindow>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/SceneReader.h"
#include "scene/Walker.h"
#include "textures/SceneTextures.h"
#include "window/FramePacer.h"
#include "window/Overlay.h"
#include "window/SceneOpening.h"
#include "window/SceneSettings.h"
#include "window/WalkerInput.h"

class QEventLoop;
class QOpenGLContext;
class QWidget;
class TfrmPracuji;

// What a reload made of the file, for the caller to report.
struct TReloadOutcome {
    // A failed reload's message (the reader's, or a missing file's); the last good scene stays.
    std::optional<std::string> error;
    // The reader's failure whole, with the place of the value that failed, when it was the
    // reader's.
    std::optional<SceneLoadError> loadFailure;
    double loadMs = 0;  // reading, textures and display lists
    std::size_t materials = 0, walls = 0;
    std::size_t texturesDecoded = 0;  // texture files decoded; the others kept their textures
    std::vector<std::string> files;   // of a good load: what it read (TSceneSources::Files)
};

class TfrmScena : public QWindow {
  public:
    // owner is the form the window belongs to, or null for a window of its own (a viewer
    // without the menu); the settings, the form's or plain TFixedSceneSettings, must outlive
    // the window.
    TfrmScena(QWidget* owner, const TSceneSettings& settings);
    ~TfrmScena() override;  // the context goes, and the scene's GL objects with it

    // Opens the scene and walks it modally; returns the modal result when the window has
    // closed. Throws when the opening fails, having removed the splash and shown the cursor.
    int OpenScene(const std::string& fileName);

    // The two halves of OpenScene: everything up to showing the window, and the modal walk.
    // Tests and benchmarks use the first to show the window without a modal run.
    void PrepareScene(const std::string& fileName);
    int ShowModal();

    // Reads the file again into a fresh model and, when it loads, puts it in place of the
    // scene: new display lists, the old scene's deleted, the walker where he was
    // (CarryWalkerOver). Only texture files changed since the last load (by path, size and
    // modification time) are decoded and uploaded again; the others keep their textures. When it
    // does not load, the last good scene stays on screen and the message is shown where the
    // position overlay stands until a load succeeds. Between frames, on a window whose scene is
    // open.
    // With read, the file's text as its writer read it: the reload neither parses nor reads it
    // again when the file still holds it, and where only some objects' values changed (as
    // many walls each), only those objects' walls are put in place and only the materials
    // whose walls changed compiled again.
    TReloadOutcome ReloadScene(const std::string& fileName,
                               std::shared_ptr<const TSceneRead> read = nullptr);
    // Shows some objects otherwise than the file has them, without reading it, until the next
    // load: each object's walls made of its value by the reader, in place of its walls in the
    // model (which the tools read too: every wall keeps its place and its source); what an
    // earlier call showed and this one does not is the file's again. Only the materials whose
    // walls change are compiled again. False, showing the file's scene, when a value is
    // malformed or makes another number of walls than the file's.
    bool ShowObjectsAs(const std::vector<TObjectText>& changed);
    // What each load (the opening and every reload) read is handed to the observer; set before
    // PrepareScene.
    void ObserveLoads(TLoadObserver observer);
    // Shows text (lines split at "\n") where the position overlay stands, in its place, until
    // the next good load: how a caller words a failed reload in its own terms.
    void ShowLoadProblem(const std::string& text);

    // One frame: motion, drawing, overlay, swap.
    void FormPaint();

    void SetupProjection();  // context current
    void DrawOverlay();      // context current, before the swap

    TWalker& Walker() { return walker_; }
    const TWalker& Walker() const { return walker_; }
    // Where the scene on screen was read from, as the reader recorded it.
    const TSceneSources& Sources() const { return sources_; }
    QOpenGLContext* GLContext() const { return glContext_.get(); }

    // For a window that shares the screen with another window of the application (the plan
    // beside tarvik-scene's view): it opens without modality and without taking the activation
    // or the pointer, which stays free for the other window. A click into it takes the pointer
    // for the mouse look (hidden, at home, grabbed) and activates it; Tab gives the pointer back
    // (shown and released) and calls handBack, for the caller to activate its other window;
    // losing the activation otherwise gives it back too. Off by default; set before
    // PrepareScene.
    void SharePointer(std::function<void()> handBack);
    // Called after every frame's motion step, whether or not the frame could be drawn.
    std::function<void()> afterFrame;
    // Ctrl+click: the wall under the pointer, or at the view's centre while the window holds the
    // pointer for looking around, handed over by its place in Scene.Walls. The click takes
    // neither the pointer nor the activation: a window that shares the pointer and was not
    // active calls handBack. Unset, a Ctrl+click is a click.
    std::function<void(std::size_t wall)> onPickWall;
    // The wall the last frame shows at a point of the client area, in logical pixels; none where
    // it shows no wall, or without a rendering context.
    std::optional<std::size_t> WallShownAt(QPointF at);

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
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void tmCasovacTimer();
    void FormResize();
    void FormClose();
    void SizeAndCentre(int width, int height);
    TWindowRect WindowRect() const;
    void PlaceCursorHome();
    void HideCursor();
    void RestoreCursor();
    void TakePointer();
    void LeavePointer();
    void HandPointerBack();
    bool HoldsPointer() const;
    void PickWall(QPointF at);
    void PutWallsInPlace(const std::map<std::size_t, TWallList>& objects, bool current);
    std::optional<TReloadOutcome> ReloadChangedObjects(const TSceneRead& read);

    const TSceneSettings& settings_;
    std::unique_ptr<QOpenGLContext> glContext_;
    TWalker walker_;
    TSceneSources sources_;
    SceneTextures
        textures_;  // the scene's textures, kept across reloads; they end with the context
    TLoadObserver observer_;
    TMouseLook mouse_;
    TWalkerParams params_;  // made from the settings when the scene opens
    std::unique_ptr<TfrmPracuji> splash_;
    QTimer tmCasovac;
    TFramePacer pacer_;
    QEventLoop* modalRun_ = nullptr;
    bool cursorHidden_ = false;
    bool sharePointer_ = false;
    std::function<void()> handPointerBack_;

    // The file's walls of each object shown otherwise (ShowObjectsAs), by its entry in the sources.
    std::map<std::size_t, TWallList> loadedWalls_;

    TOverlay overlay_;
    std::vector<std::string> loadProblem_;  // shown instead of the position while not empty
};
