// The editing of `tarvik-scene edit` on the plan window: the tool bars, the pointer and keys
// handed to the editing session, and the layer the session's state is drawn in.
//
// Owns the tool bars (modes, materials, grid, floor and height, the scene window's button), the
// inspector of the selection's numbers (Inspector.h), the status line's part, and the turning of
// Qt's events into the session's calls (TEditSession in library/EditSession.h, which holds the
// selection, the mode, the drag, the keys' meaning and the file with its undo). Attaches to the
// plan window through TPlanWindow::tool. Does not load the scene: when the session asks for a load,
// it asks for one (onReload) once the event that wrote has been handled, and is handed each good
// load (ShowScene).
//
// Units: scene units on the plan, canvas pixels for the pointer.
#pragma once

#include <QObject>
#include <QPointF>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "library/DragView.h"
#include "library/EditSession.h"
#include "library/PlanContent.h"
#include "library/SceneLoad.h"

class QAction;
class QActionGroup;
class QComboBox;
class QDoubleSpinBox;
class QKeyEvent;
class QLabel;
class QPainter;
class TInspector;
class TPlanWindow;

class TPlanEditor {
  public:
    // scenePath: the file edited, as loaded; err: where each refusal is printed too.
    TPlanEditor(TPlanWindow& plan, std::string scenePath, std::ostream& err);
    ~TPlanEditor();
    TPlanEditor(const TPlanEditor&) = delete;
    TPlanEditor& operator=(const TPlanEditor&) = delete;

    // A good load of the file, the first one and each after it, once the plan shows it: what
    // the next edits are made on. Its parts must stay until the next ShowScene.
    void ShowScene(const SceneFacts& load);
    // A wall pointed at elsewhere (the scene window's Ctrl+click), by its place in the walls of
    // the load shown last: its object becomes the selection.
    void SelectWall(std::size_t wall);

    // The file was written (or found changed on disk): load it again. Called after the event
    // that wrote, never within it; readBack, when given, is the written text as the edit's
    // proof read it.
    std::function<void(std::shared_ptr<const TSceneRead> readBack)> onReload;
    // A drag under way, as it would be written, for the scene window to show (empty texts when
    // there is none any more). Called as the drag moves, and when it ends without a write.
    std::function<void(const std::vector<TObjectText>& drag)> onDragShown;
    // The author ends the editing (Ctrl+Q, Ctrl+W).
    std::function<void()> onEnd;
    // The author asks for the scene window (its button, V).
    std::function<void()> onShowScene;

  private:
    void MakeToolBars();
    void FillMaterials();
    void SetMode(TPlanMode mode);

    bool Press(QPointF at, Qt::KeyboardModifiers modifiers);
    void DragTo(QPointF at, Qt::KeyboardModifiers modifiers);
    void Release(QPointF at, Qt::KeyboardModifiers modifiers);
    bool Key(const QKeyEvent& event);
    void DrawOver(QPainter& painter);
    void DrawSnapMark(QPainter& painter, const TSnap& snap) const;
    void DrawReadout(QPainter& painter) const;

    TPlanPointer Pointer(QPointF at, Qt::KeyboardModifiers modifiers) const;
    // Carries out what the session asked for, and shows its state.
    bool Handle(const TSessionReply& reply);
    // A load asked for and not yet made is made now: before the next input is handled.
    void LoadIfAsked();
    // Hands the drag under way to onDragShown when it shows otherwise than last handed; after a
    // write, the load shows it.
    void ShowDrag(bool written);
    void ShowState();
    void Tell(const std::string& message);

    TPlanWindow& plan_;
    std::ostream& err_;
    QObject context_;  // the tool bars' connections and the queued loads end with the editor
    TEditSession session_;
    MaterialLooks looks_;
    bool loadAsked_ = false;
    QPointF pointerAt_;  // where the pointer last pressed or dragged: the readout stands by it
    std::shared_ptr<const TSceneRead> readBack_;  // of the load asked for
    std::vector<TObjectText> dragShown_;

    QActionGroup* modes_ = nullptr;
    QComboBox* materials_ = nullptr;
    QDoubleSpinBox* grid_ = nullptr;
    QDoubleSpinBox* bottom_ = nullptr;
    QAction* floorAuto_ = nullptr;  // checked: the floor under the drag's start
    QDoubleSpinBox* height_ = nullptr;
    QLabel* status_ = nullptr;
    TInspector* inspector_ = nullptr;
};
