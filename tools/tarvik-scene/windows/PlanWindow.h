// The plan window of `tarvik-scene view --plan`: the scene's plan beside the scene window, with
// the walker live on it, every wall pointable and every place reachable with a double-click.
//
// Owns the window's view of the plan (zoom and pan), the drawing cache, the pointing (hover,
// click, double-click and the drag after it) and the findings' marks. Draws with PlanDrawing,
// asks PlanGeometry which wall lies under the pointer. Does not load the scene or move the
// walker itself: the view command hands it each load and each walker, and does what it asks
// (onSendWalker, onTurnWalker, onEnd). An editing tool (PlanEditor.h) attaches through tool:
// it sees the left button's drags and the keys first, and draws over the plan.
//
// Units: scene units on the plan, window pixels (logical, y down), degrees for angles.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "library/Findings.h"
#include "library/PlanContent.h"
#include "library/PlanGeometry.h"
#include "library/SceneLoad.h"
#include "scene/Walker.h"

// The part of the scene the window shows: the scene point at the window's centre and the scale.
struct PlanView {
    double centreX = 0, centreZ = 0;
    double pixelsPerUnit = 1;

    // The layout of a whole window of this size: the plan area is all of it.
    PlanLayout LayoutFor(int width, int height) const;
    // The scene point (x, z) at a window point.
    PlanSpot ToScene(const PlanLayout& layout, double pageX, double pageY) const;
};

// The view that shows the bounds whole in a window of this size.
PlanView FitView(const PlanBounds& bounds, int width, int height);
// The view zoomed by factor about a window point: the scene point under it stays there.
PlanView ZoomedAbout(const PlanView& view, int width, int height, double pageX, double pageY,
                     double factor);

// What an editing tool gets of the plan window: the left button's presses, with the moves and
// the release after a press it takes, the keys before the window's own, and a layer drawn over
// the plan and under the walker. Points are canvas pixels; any hook may be empty.
struct TPlanTool {
    // True when the tool takes the press, and with it the moves and the release after it. A
    // press and release close together are still a click, which prints the wall's line.
    std::function<bool(QPointF at, Qt::KeyboardModifiers modifiers)> press;
    std::function<void(QPointF at, Qt::KeyboardModifiers modifiers)> drag;
    std::function<void(QPointF at, Qt::KeyboardModifiers modifiers)> release;
    // True when the tool took the key.
    std::function<bool(const QKeyEvent& event)> key;
    std::function<void(QPainter& painter)> drawOver;
};

class TPlanWindow : public QMainWindow {
  public:
    // scenePath as given on the command line: the title's and the printed lines' file name.
    TPlanWindow(std::string scenePath, std::ostream& out);

    // A new load of the scene and check's findings of it; the first one fits the view (with
    // fitEachLoad, every one until the author zooms or pans). The load's scene and sources are
    // drawn and pointed at until the next ShowScene, and must stay until then; the rest is
    // copied.
    void ShowScene(const SceneFacts& load, const std::vector<TFinding>& findings);
    // The walker as the scene window's last frame showed him, and its horizontal field of view;
    // repaints only when he moved, turned or changed his eye height.
    void FollowWalker(const TWalker& walker, double fieldOfView);

    // Double-click: the walker sent to this scene point.
    std::function<void(double x, double z)> onSendWalker;
    // Dragging on from the double-click: his yaw turned to the drag's direction.
    std::function<void(double yaw)> onTurnWalker;
    // Esc, or the window closed.
    std::function<void()> onEnd;
    TPlanTool tool;
    // Whether every load fits the view again until the author zooms or pans, or only the
    // first: an editor keeps the plan where it is under the author's edits.
    bool fitEachLoad = true;

    // The scene point under a canvas point, and back; how many canvas pixels a scene unit is.
    PlanSpot SceneAt(QPointF at) const;
    QPointF CanvasAt(double x, double z) const;
    double PixelsPerUnit() const { return view_.pixelsPerUnit; }
    // The walker's eye, above which floors are faded; none before he is known.
    double FadeLevel() const;
    // The walker as the scene window's last frame showed him.
    const std::optional<TWalker>& WalkerShown() const { return walker_; }
    // The tool's layer changed: the canvas is painted again, the plan under it as it is.
    void Repaint();
    // A line of the status bar for the tool's state and messages, over the pointer's line: as
    // wide as the window, wrapped to as many lines as its text takes. Hidden until asked for.
    QLabel* ToolLine();
    // A wall pointed at elsewhere (the scene window's Ctrl+click), by its place in the scene's
    // Walls: named in the status line, and its line printed as a click on it prints it.
    void ClickWall(std::size_t wall);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    class Canvas;
    friend class Canvas;

    struct Hit {
        QString tip;        // for the tooltip and the status line
        std::string click;  // printed on a click; empty for a finding's mark
    };
    std::optional<Hit> HitAt(QPointF at) const;
    Hit WallHit(std::size_t wall) const;
    PlanLayout Layout() const;
    void Fit();
    void Changed();                      // the view or the scene changed: redraw the cached plan
    std::size_t FloorsBelowEye() const;  // the floors not faded, counted
    QRect WalkerReachOnPage() const;     // the canvas pixels his dot and wedge cover
    void DrawCache(QPainter& painter);
    void Draw(QPainter& painter);  // the window's drawing at its present size

    void Hover(QPointF at, bool tip);  // tip: the wall's or the finding's tooltip too
    void Click(QPointF at);
    void DoubleClick(QPointF at);
    void DragFromDoubleClick(QPointF at);
    void Wheel(QPointF at, double steps);
    void Pan(QPointF by);

    std::string scenePath_;
    std::ostream& out_;
    Canvas* canvas_;
    QLabel* status_;
    QLabel* toolLine_;
    const TScene* scene_ = nullptr;
    const TSceneSources* sources_ = nullptr;
    MaterialLooks looks_;
    PlanFindings findings_;
    std::vector<double> floorHeights_;  // sorted, for telling when the faded floors change
    PlanView view_;
    bool viewChosen_ = false;  // zoomed or panned since the last fit
    QPixmap cache_;
    bool cacheValid_ = false;
    std::size_t cachedFloorsBelow_ = 0;
    std::optional<TWalker> walker_;
    double fieldOfView_ = 0;
    std::optional<QPointF> doubleClickAt_;
};
