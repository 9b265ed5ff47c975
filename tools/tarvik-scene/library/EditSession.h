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
// (TPlanPointer::pixelsPerUnit), degrees for the yaw, seconds for the keys' times.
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
    Other
};
struct TKeyPress {
    TEditKey key = TEditKey::Other;
    bool shift = false;
    bool control = false;
    double time = 0;  // seconds on a steady clock: a run of quick nudges is one undo step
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

class TEditSession {
  public:
    explicit TEditSession(std::string scenePath);

    // A good load of the file, the first one and each after it: what the next edits are made
    // on. Its parts must stay until the next ShowScene.
    void ShowScene(const SceneFacts& load);

    // The fields: the grid moves snap to, the floor new things stand on (typed, or none for
    // the floor under the drag), and how tall new walls and boxes are.
    void SetGrid(double grid) { grid_ = grid; }
    void SetFloor(std::optional<double> typed) { typedFloor_ = typed; }
    void SetHeight(double height) { height_ = height; }
    double Grid() const { return grid_; }
    // The floor height shown: the typed one, else where the last drawn thing stood.
    double FloorShown() const { return typedFloor_.value_or(lastFloor_); }
    bool FloorTyped() const { return typedFloor_.has_value(); }
    double Height() const { return height_; }

    TPlanMode Mode() const { return mode_; }
    void SetMode(TPlanMode mode);
    // The material drawn with; with a selection, the selection is given it too.
    TSessionReply ChooseMaterial(double material);
    double Material() const { return material_; }

    TSessionReply Press(const TPlanPointer& pointer);
    TSessionReply DragTo(const TPlanPointer& pointer);
    TSessionReply Release(const TPlanPointer& pointer);
    TSessionReply Key(const TKeyPress& press);

    // What the plan draws of the editing.
    const SceneFacts* Facts() const { return facts_ ? &*facts_ : nullptr; }
    const std::vector<std::string>& SelectedKeys() const { return selection_; }
    std::vector<std::size_t> Selected() const;
    // The object's numbers; none for one the reader ignores.
    std::optional<TObjectNumbers> NumbersOf(std::size_t object) const;
    // The drag's outcome as it would be written now; none without a drag under way.
    std::optional<TDragOutcome> Preview() const;
    // The selection and what undo and redo would do, for the status line.
    std::string StatusText() const;

  private:
    enum class DragKind { Move, Reshape, Draw, StartPlace, StartTurn };
    struct Drag {
        DragKind kind = DragKind::Move;
        PlanSpot pressed, now;
        double slop = 0;           // scene units the pointer moves before it drags
        bool started = false;      // moved past a click's slop
        double grid = 0;           // the snapping at its last move: none with Ctrl
        std::string object;        // the object grabbed, or reshaped, by key
        PlanSpot handle;           // the handle reshaped
        bool selectAlone = false;  // a plain click on a selected object selects it alone
        double bottom = 0;         // where a drawn object stands
        // What the drag was made on, by key: a load in between must still read so.
        std::vector<std::pair<std::string, TObjectNumbers>> grabbed;
        TVertex start;
        double startYaw = 0;
    };

    TSessionReply PressInSelectMode(const TPlanPointer& pointer);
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
