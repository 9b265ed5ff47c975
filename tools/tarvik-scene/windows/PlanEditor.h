// The editing of `tarvik-scene edit` on the plan window: selecting walls and boxes, moving and
// reshaping them, drawing new walls, floors and boxes, setting materials, deleting,
// duplicating, placing and turning the start, with undo and redo.
//
// Owns the editing's state (the mode, the selection by key, the drag under way), its tool bars
// (modes, materials, grid, floor and height) and its line in the status bar. Attaches to the
// plan window through TPlanWindow::tool; asks PlanEdits for the geometry, turns it into one
// TSceneEdit per action and writes it through TSceneFileEditor: each action is one write of the
// file and one step of undo. A drag is drawn live on the plan and written once, when it ends.
// Does not load the scene: after each write it asks for a reload (onReload), and is handed each
// good load (ShowScene).
//
// Units: scene units on the plan, canvas pixels for the pointer, degrees for the yaw.
#pragma once

#include <QObject>
#include <QPointF>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "library/PlanContent.h"
#include "library/PlanEdits.h"
#include "library/SceneFileEdits.h"
#include "library/SceneLoad.h"

class QActionGroup;
class QComboBox;
class QDoubleSpinBox;
class QKeyEvent;
class QLabel;
class QPainter;
class TPlanWindow;

enum class TPlanMode { Select, Wall, Floor, Box };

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

    // The file was written (or found changed on disk): load it again now.
    std::function<void()> onReload;

  private:
    enum class DragKind { Move, Reshape, Draw, StartPlace, StartTurn };
    struct Drag {
        DragKind kind = DragKind::Move;
        QPointF pressedAt;         // canvas pixels
        PlanSpot pressed, now;     // scene points
        bool started = false;      // moved past a click's slop
        double grid = 0;           // the snapping at its last move: none with Ctrl
        std::size_t object = 0;    // the object grabbed, or reshaped
        PlanSpot handle;           // the handle reshaped
        bool selectAlone = false;  // a plain click on a selected object selects it alone
    };
    // What a drag writes when it ends, and what the plan shows of it until then.
    struct DragOutcome {
        std::vector<std::pair<std::size_t, TObjectNumbers>> changed;  // objects' new numbers
        std::optional<TDrawnObject> added;
        std::optional<TVertex> start;
        double yaw = 0;
    };

    void MakeToolBars();
    void FillMaterials();
    void ChooseMaterial(int index);
    void SetMode(TPlanMode mode);

    bool Press(QPointF at, Qt::KeyboardModifiers modifiers);
    void DragTo(QPointF at, Qt::KeyboardModifiers modifiers);
    void Release(QPointF at, Qt::KeyboardModifiers modifiers);
    bool Key(const QKeyEvent& event);
    void DrawOver(QPainter& painter);
    bool PressInSelectMode(PlanSpot spot, QPointF at, Qt::KeyboardModifiers modifiers);

    DragOutcome OutcomeOf(const Drag& drag) const;
    void Commit(const DragOutcome& outcome);
    void MoveSelection(const TVertex& by);
    void DuplicateSelection();
    void DeleteSelection();
    void SetSelectionMaterial(double material);
    // One action: the edit's steps gathered, then written; with selectAdded, what it adds is
    // selected once it is loaded.
    void Write(const std::function<void(TSceneEdit&)>& steps, bool selectAdded = false);
    void Finished(const TEditResult& result);

    std::vector<std::size_t> Selected() const;
    TObjectNumbers NumbersOf(std::size_t object) const;
    TObjectType TypeOf(std::size_t object) const;
    bool IsFloor(std::size_t object) const;
    double Grid(Qt::KeyboardModifiers modifiers) const;
    double Bottom(PlanSpot at) const;
    void ShowSelection();
    void Tell(const std::string& message);

    TPlanWindow& plan_;
    std::string scenePath_;
    std::ostream& err_;
    QObject context_;  // the tool bars' connections end with the editor
    std::optional<SceneFacts> facts_;
    std::optional<TSceneFileEditor> file_;
    MaterialLooks looks_;

    TPlanMode mode_ = TPlanMode::Select;
    std::vector<std::string> selection_;  // the selected objects' keys
    double material_ = 0;                 // the current material's number
    bool bottomSet_ = false;              // the author has typed a floor height
    std::optional<std::set<std::string>> keysBeforeAdding_;
    std::optional<Drag> drag_;

    QActionGroup* modes_ = nullptr;
    QComboBox* materials_ = nullptr;
    QDoubleSpinBox* grid_ = nullptr;
    QDoubleSpinBox* bottom_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
    QLabel* status_ = nullptr;
};
