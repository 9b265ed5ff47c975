// The editing of a scene on its plan, as a document without a window: what `tarvik-scene edit`
// does with the pointer and the keys.
//
// Owns the selection (by key), the mode, the drag under way, what each key does, which floor a
// new object stands on, and the file with its named undo steps (TSceneFileEditor). Takes the
// pointer in scene units, the keys as TEditKey and the fields' values as plain numbers; asks
// PlanEdits for the geometry and turns each action into one TSceneEdit, written at once: one
// write of the file and one step of undo. A drag is written once, when it ends.
// Does not load the scene: a reply asks for a load (reload), which the caller makes after the
// call has returned and hands over with ShowScene. The plan window's editor (PlanEditor.h)
// keeps the tool bars, turns Qt's events into these calls and draws what the session shows.
//
// Units: scene units for points, the plan's pixels only for how near the pointer must come
// (TPlanPointer::pixelsPerUnit), degrees for the yaw, seconds for the keys' times. The fields
// (grid, floor, height), typed lengths and the readouts count in the file's units (TFileUnits):
// the numbers the author typed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "library/PlanEdits.h"
#include "library/SceneFileEdits.h"
#include "library/SceneLoad.h"

enum class TPlanMode { Select, Wall, Floor, Box };

// The pointer on the plan: where it is, the modifiers held, and how the plan shows the scene
// there.
struct TPlanPointer {
    PlanSpot at;
    bool shift = false;
    bool control = false;      // drags freely, off the grid
    double pixelsPerUnit = 1;  // the plan's scale: reaches are in pixels
    // The walker's eye as the scene window last showed him: floors above it are faded and not
    // pointed at, and what is drawn stands on the floor below it. None before he is shown.
    std::optional<double> eye;
};

// The keys the editing knows; any other is TEditKey::Other.
enum class TEditKey : uint8_t {
    Escape,
    Delete,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    A,
    B,
    D,
    F,
    Q,
    S,
    V,
    W,
    Y,
    Z,
    Enter,
    Backspace,
    Other
};
struct TKeyPress {
    TEditKey key = TEditKey::Other;
    bool shift = false;
    bool control = false;
    double time = 0;   // seconds on a steady clock: a run of quick nudges is one undo step
    std::string text;  // what the key types, if anything: a typed length's digits
};

// What an input did, for the window to carry out once the call has returned.
struct TSessionReply {
    bool taken = true;       // the input was the editing's
    std::string message;     // a refusal or a failed write, for the author; empty when none
    bool reload = false;     // the file was written or changed on disk: load it
    bool end = false;        // the author ends the editing
    bool showScene = false;  // the author asks for the scene window
    // What was written, as the edit's proof read it: the load need not read it again.
    std::shared_ptr<const TSceneRead> readBack;
};

// What the inspector shows of the selection, or of the start when nothing is selected: its
// numbers in the file's units, each in a group ("corner 1", "origin", "size", "faces",
// "start", "angles") under a name ("x", "front", "yaw").
struct TInspectorField {
    std::string group;
    std::string name;
    std::optional<double> value;  // none where the selected objects differ
    bool flag = false;            // 0 or 1: a box's face
};
struct TInspection {
    std::string title;     // "o1", "3 objects", "the start"
    std::string material;  // the material's section; empty for several or for the start
    std::vector<TInspectorField> fields;  // none for a selection of walls and boxes together
};

// What a drag writes when it ends, and what the plan shows of it until then.
struct TDragOutcome {
    std::vector<std::pair<std::size_t, TObjectNumbers>> changed;  // objects' new numbers
    std::optional<TObjectNumbers> added;
    std::optional<TVertex> start;
    double yaw = 0;
};

inline constexpr double HandleReachPixels = 7;  // how near the pointer must be to a handle
inline constexpr double DefaultGrid = 0.1;
inline constexpr double YawStep = 5;          // degrees the start's arrow snaps to
inline constexpr double NudgeRunSeconds = 1;  // nudges closer than this are one undo step
inline constexpr double SnapReachPixels = 7;  // how near a point must come to snap to an end

class TEditSession {
  public:
    explicit TEditSession(std::string scenePath);

    // A good load of the file, the first one and each after it: what the next edits are made
    // on. Its parts must stay until the next ShowScene.
    void ShowScene(const SceneFacts& load);

    // The fields, in the file's units: the grid moves snap to, the floor new things stand on
    // (typed, or none for the floor under the drag), and how tall new walls and boxes are.
    void SetGrid(double grid) { grid_ = grid; }
    void SetFloor(std::optional<double> typed) { typedFloor_ = typed; }
    void SetHeight(double height) { height_ = height; }
    double Grid() const { return grid_; }
    // The floor height shown: the typed one, else where the last drawn thing stood.
    double FloorShown() const;
    bool FloorTyped() const { return typedFloor_.has_value(); }
    double Height() const { return height_; }
    // How the file's numbers become the scene's.
    TFileUnits Units() const;

    TPlanMode Mode() const { return mode_; }
    void SetMode(TPlanMode mode);
    // The material drawn with; with a selection, the selection is given it too.
    TSessionReply ChooseMaterial(double material);
    double Material() const { return material_; }

    TSessionReply Press(const TPlanPointer& pointer);
    TSessionReply DragTo(const TPlanPointer& pointer);
    TSessionReply Release(const TPlanPointer& pointer);
    TSessionReply Key(const TKeyPress& press);
    // The object alone selected, by its place in the load's objects; one that makes no wall is
    // not selectable, and the selection stays.
    void SelectObject(std::size_t object);

    // What the plan draws of the editing.
    const SceneFacts* Facts() const { return facts_ ? &*facts_ : nullptr; }
    const std::vector<std::string>& SelectedKeys() const { return selection_; }
    std::vector<std::size_t> Selected() const;
    // The object's numbers; none for one the reader ignores.
    std::optional<TObjectNumbers> NumbersOf(std::size_t object) const;
    // The drag's outcome as it would be written now; none without a drag under way.
    std::optional<TDragOutcome> Preview() const;
    // What the dragged point holds to now, for the plan's mark; none without a drag of a point.
    std::optional<TSnap> SnapMark() const;
    // The drag's length and angle, sides or distance in the file's units, with a length being
    // typed, for the plan to show by the pointer; empty without a drag.
    std::string Readout() const;
    // The rectangle a drag from empty ground selects with, corner to corner; none without one.
    std::optional<std::pair<PlanSpot, PlanSpot>> SelectionFrame() const;
    // The selection's material when all of it has one; none otherwise.
    std::optional<double> SelectionMaterial() const;
    TInspection Inspection() const;
    // The inspector's field (its place in Inspection().fields) typed for every object selected,
    // or for the start: one undo step.
    TSessionReply SetField(std::size_t field, double value);
    // The selection and what undo and redo would do, for the status line.
    std::string StatusText() const;

  private:
    enum class DragKind { Move, Reshape, Draw, StartPlace, StartTurn, Frame };
    struct Drag {
        DragKind kind = DragKind::Move;
        PlanSpot pressed, now;
        double slop = 0;           // scene units the pointer moves before it drags
        bool started = false;      // moved past a click's slop
        double grid = 0;           // the snapping at its last move: the pointer's step with Ctrl
        bool free = false;         // Ctrl at its last move: no end or line holds the point
        bool axisLock = false;     // Shift at its last move: a wall keeps to 0°, 45° or 90°
        double reach = 0;          // how near an end or line snaps, in scene units
        double pixelsPerUnit = 1;  // the plan's scale at its last move
        TSnapTargets targets;      // what the dragged point may snap to
        // The point carried and where it lands, as of the last move (Carried).
        std::optional<std::pair<PlanSpot, TSnap>> carried;
        PlanSpot from;             // where a drawing starts, snapped
        std::optional<std::size_t> fromObject;  // the object whose end or line it snapped to
        std::string typed;                      // a length being typed while drawing
        bool adds = false;  // Shift at the press of a frame: it adds to the selection
        std::optional<std::string> clicked;  // a floor that a click without a drag selects
        double eye = 0;                      // the walker's eye at the press of a frame
        std::string object;                  // the object grabbed, or reshaped, by key
        PlanSpot handle;                     // the handle reshaped
        bool selectAlone = false;            // a plain click on a selected object selects it alone
        double bottom = 0;                   // where a drawn object stands
        // What the drag was made on, by key: a load in between must still read so.
        std::vector<std::pair<std::string, TObjectNumbers>> grabbed;
        TVertex start;
        double startYaw = 0;
    };

    TSessionReply PressInSelectMode(const TPlanPointer& pointer);
    TSessionReply StartFrame(const TPlanPointer& pointer, std::optional<std::string> clicked);
    void SelectFramed(const Drag& drag);
    void Follow(Drag& drag, const TPlanPointer& pointer) const;
    TSnap Land(const Drag& drag, PlanSpot point) const;
    // The point the drag carries and where it lands now: a drawing's end, a reshaped handle, a
    // moved object's anchor corner.
    std::optional<std::pair<PlanSpot, TSnap>> Carried(const Drag& drag) const;
    TSessionReply Type(const TKeyPress& press);
    std::optional<std::string> DragStale(const Drag& drag) const;
    TDragOutcome OutcomeOf(const Drag& drag) const;
    TSessionReply Commit(const Drag& drag);
    TSessionReply Nudge(const TVertex& by, double time);
    TSessionReply Duplicate();
    TSessionReply DeleteSelection();
    void SelectAll();  // every object that makes a wall
    TSessionReply Undo();
    TSessionReply Redo();
    // One action: the edit's steps gathered, then written under name; with selectAdded, what
    // it adds is selected once it is loaded.
    TSessionReply Write(const std::function<void(TSceneEdit&)>& steps, std::string name,
                        bool selectAdded = false, bool merge = false);
    // The gathered edit written as one step under name.
    TSessionReply WriteEdit(const TSceneEdit& edit, const std::string& name, bool selectAdded,
                            bool merge);
    TSessionReply Finished(const TEditResult& result);

    std::optional<std::size_t> ObjectNamed(const std::string& key) const;
    bool IsFloor(std::size_t object) const;
    double Bottom(PlanSpot at, std::optional<double> eye) const;
    std::string Named(const std::vector<std::size_t>& objects) const;

    std::string scenePath_;
    std::optional<SceneFacts> facts_;
    std::optional<TSceneFileEditor> file_;

    TPlanMode mode_ = TPlanMode::Select;
    std::vector<std::string> selection_;  // the selected objects' keys
    double material_ = 0;                 // the current material's number
    double grid_ = DefaultGrid;
    std::optional<double> typedFloor_;
    double lastFloor_ = 0;
    double height_ = NewWallHeight;
    std::optional<std::set<std::string>> keysBeforeAdding_;
    std::optional<Drag> drag_;
    // The last nudge written, while another may join its undo step.
    struct NudgeRun {
        std::vector<std::string> selection;
        double time = 0;
    };
    std::optional<NudgeRun> nudges_;
};
