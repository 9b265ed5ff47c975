// The editing of a scene on its plan, without a window.
#include "library/EditSession.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string_view>

#include "library/PlanDrawing.h"
#include "library/PlanLayout.h"
#include "library/SceneText.h"

namespace {

// Turns pointer and key events on the plan into edits of the scene's text. Press opens a drag,
// DragTo keeps its modifiers and landing current, and Release or a typed Enter hands it to Commit;
// the preview and the readout go through the same OutcomeOf that Commit writes from. Edits are
// steps on a TSceneEdit that WriteEdit applies to the file, and the reply tells the caller to load
// again. Until that load reaches ShowScene, facts_ is the scene before the edit, so the selection
// and the grabbed objects are held by key, not by index.
constexpr std::size_t KeysShown = 6;  // of the selection, in the status line

// Press starts a drawing only outside Select mode, and SetMode drops a drag, so the default is
// there for Wall.
TDrawKind DrawKindOf(TPlanMode mode) {
    switch (mode) {
        case TPlanMode::Floor:
            return TDrawKind::Floor;
        case TPlanMode::Box:
            return TDrawKind::Box;
        default:
            return TDrawKind::Wall;
    }
}

// The offset an arrow key or PgUp/PgDn moves a selection by.
std::optional<TVertex> KeyStep(TEditKey key, double grid) {
    // The grid comes in scene units, as Key converts it first. With a step of 0.5, Left gives
    // (-0.5, 0, 0) and PageUp (0, 0.5, 0): y is height, and z grows down the plan.
    switch (key) {
        case TEditKey::Left:
            return TVertex{-grid, 0, 0};
        case TEditKey::Right:
            return TVertex{grid, 0, 0};
        case TEditKey::Up:
            return TVertex{0, 0, -grid};  // up the plan
        case TEditKey::Down:
            return TVertex{0, 0, grid};
        case TEditKey::PageUp:
            return TVertex{0, grid, 0};
        case TEditKey::PageDown:
            return TVertex{0, -grid, 0};
        default:
            return std::nullopt;
    }
}

// Key asks this after its Ctrl and Shift branches have returned, so a bare W picks the wall while
// Ctrl+W ends the editing.
std::optional<TPlanMode> ModeKey(TEditKey key) {
    switch (key) {
        case TEditKey::S:
            return TPlanMode::Select;
        case TEditKey::W:
            return TPlanMode::Wall;
        case TEditKey::F:
            return TPlanMode::Floor;
        case TEditKey::B:
            return TPlanMode::Box;
        default:
            return std::nullopt;
    }
}

double Distance(PlanSpot a, PlanSpot b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// A readout's number: to three decimals, without the zeros that end them.
std::string Readable(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string readable = text;
    // The three decimals put a point before the zeros, so stripping them cannot eat into a whole
    // number: 10 prints as "10.000", becomes "10." and then "10". A tiny negative such as -0.0001
    // prints as "-0.000" and ends as "-0", which is shown as "0".
    readable.erase(readable.find_last_not_of('0') + 1);
    if (readable.back() == '.') readable.pop_back();
    return readable == "-0" ? "0" : readable;
}

// A line's length and its angle on the plan: 0° to the right, 90° up the plan.
std::string LengthAndAngle(PlanSpot from, PlanSpot to, TFileUnits units) {
    const double dx = to.x - from.x, dz = to.z - from.z;
    // z grows down the plan, so dz is negated: from (0, 0) to (0, -2) this is atan2(2, 0), which
    // is 90°.
    const double angle = std::atan2(-dz, dx) * 180 / std::numbers::pi;
    char degrees[32];
    std::snprintf(degrees, sizeof degrees, "%.1f", angle);
    std::string shown = degrees;
    if (shown.ends_with(".0")) shown.resize(shown.size() - 2);
    // Negating a dz of 0 gives -0.0, for which atan2 returns -0° to the right and -180° to the
    // left; rounding a slightly negative angle can end the same way. Both are shown without the
    // sign.
    if (shown == "-0" || shown == "-180") shown = shown == "-0" ? "0" : "180";
    return Readable(std::abs(units.ToFile(std::hypot(dx, dz)))) + " at " + shown + "°";
}

// A rectangle's two sides, along x and z.
std::string Sides(const std::vector<PlanSpot>& outline, TFileUnits units) {
    // The outline must not be empty, as its first point seeds both ranges. The corners (1, 1), (4,
    // 1), (4, 3) and (1, 3) give sides of 3 and 2 before the conversion to file units.
    double x0 = outline.front().x, x1 = x0, z0 = outline.front().z, z1 = z0;
    for (const PlanSpot p : outline) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
    }
    return Readable(std::abs(units.ToFile(x1 - x0))) + " x " +
           Readable(std::abs(units.ToFile(z1 - z0)));
}

std::string TypedReadout(const std::string& typed) {
    return "typed " + typed + ": Enter draws it";
}

// Without an eye there is no upper bound: SelectFramed then finds no object too high. Bottom takes
// the optional itself, because there a missing eye means the start's standing height.
double EyeOf(const TPlanPointer& pointer) {
    return pointer.eye.value_or(std::numeric_limits<double>::infinity());
}

// The reply for an event the session did not use. Press drops its new drag on it, and Key goes on
// from Type to its other keys.
TSessionReply NotTaken() {
    TSessionReply reply;
    reply.taken = false;
    return reply;
}

}  // namespace

// Only the path is kept here. The file object is made by the first ShowScene, and Key takes
// nothing before that.
TEditSession::TEditSession(std::string scenePath) : scenePath_(std::move(scenePath)) {}

void TEditSession::ShowScene(const SceneFacts& load) {
    // A drag under way survives the load. DragStale compares what it grabbed with these new facts
    // before anything is written.
    facts_.emplace(load);
    // The file object carries the undo history, so only the first load makes one; later loads hand
    // their text to the same object.
    if (file_)
        file_->Read(load.ini.Text());
    else
        file_.emplace(scenePath_, std::string(load.ini.Text()));
    // The selection follows its keys; after an addition it is what was added.
    std::vector<std::string> selected;
    // The selection is rebuilt in the scene's object order, each key once and without objects that
    // have no walls. If the keys before an addition were a and b and the load holds a, b and c,
    // only c is selected.
    for (const TObjectSource& object : load.sources.objects) {
        const bool wanted = keysBeforeAdding_ ? !keysBeforeAdding_->contains(object.key)
                                              : std::find(selection_.begin(), selection_.end(),
                                                          object.key) != selection_.end();
        if (wanted && object.wallCount > 0 &&
            std::find(selected.begin(), selected.end(), object.key) == selected.end())
            selected.push_back(object.key);
    }
    selection_ = selected;
    // Spent by this one load. Left set, it would make each later load replace the selection with
    // whatever was added since.
    keysBeforeAdding_.reset();
    // The material drawn with is one the scene has.
    const auto& materials = load.sources.materials;
    const bool known = std::any_of(materials.begin(), materials.end(),
                                   [&](const TMaterialSource& m) { return m.id == material_; });
    // A scene without materials leaves the chosen number as it is, as there is nothing to put in
    // its place.
    if (!known && !materials.empty()) material_ = materials.front().id;
}

void TEditSession::SetMode(TPlanMode mode) {
    mode_ = mode;
    // OutcomeOf and Type read mode_ to know what is being drawn, so a drag must not outlive the
    // mode it was pressed in.
    drag_.reset();
}

TSessionReply TEditSession::ChooseMaterial(double material) {
    // Kept even with nothing selected, since the next drawing uses it; in that case nothing is
    // written.
    material_ = material;
    if (selection_.empty()) return {};
    const std::vector<std::size_t> objects = Selected();
    return Write(
        [&](TSceneEdit& edit) {
            for (const std::size_t object : objects) {
                std::optional<TObjectNumbers> numbers = NumbersOf(object);
                // An object whose value gives no numbers is passed over, and the others still get
                // the material.
                if (!numbers) continue;
                SetMaterial(*numbers, material);
                edit.SetNumbers(object, *numbers);
            }
        },
        "set the material of " + Named(objects));
}

// ---------------------------------------------------------------------------------------------
// The pointer.

TSessionReply TEditSession::Press(const TPlanPointer& pointer) {
    if (!facts_) return NotTaken();
    drag_ = Drag{};
    drag_->pressed = drag_->now = pointer.at;
    // Pixels become plan distances by dividing by the scale: 5 pixels at 50 pixels per unit are
    // 0.1. The slop stays that of the press, while Follow renews the snapping reach as the scale
    // changes.
    drag_->slop = ClickSlopPixels / pointer.pixelsPerUnit;
    // The start as it was at the press, for DragStale to notice a load that moved or turned it
    // meanwhile.
    drag_->start = facts_->scene.StartPos;
    drag_->startYaw = facts_->scene.StartYaw;
    // Has to come before Land below, which reads the free flag, the reach and the grid set here.
    Follow(*drag_, pointer);
    if (mode_ != TPlanMode::Select) {
        drag_->kind = DragKind::Draw;
        // A drawing carries no object, so it names none here, unlike a move or a reshape, which
        // name the objects they carry.
        drag_->targets = SnapTargetsOf(facts_->scene, facts_->sources, {}, EyeOf(pointer));
        const TSnap from = Land(*drag_, pointer.at);
        drag_->from = from.at;
        drag_->fromObject = from.object;
        // Looked up once, under the first point, so the drawing keeps its height while the pointer
        // crosses other floors.
        drag_->bottom = Bottom(drag_->from, pointer.eye);
        return {};
    }
    TSessionReply reply = PressInSelectMode(pointer);
    // This is the Shift press that took an object out of the selection: no drag may follow from
    // it.
    if (!reply.taken) drag_.reset();
    return reply;
}

// The start's arrow and dot first, then a selected object's handles, then any object.
TSessionReply TEditSession::PressInSelectMode(const TPlanPointer& pointer) {
    const TScene& scene = facts_->scene;
    const double pixel = 1 / pointer.pixelsPerUnit;
    const PlanSpot start{scene.StartPos.x, scene.StartPos.z};
    const PlanPoint ahead = YawDirection(scene.StartYaw);
    // The arrow has a fixed length in pixels, so its tip lies at a distance that changes with the
    // scale: 40 pixels at 20 pixels per unit end 2 units from the start. ahead.y runs along the
    // plan's z.
    const PlanSpot arrowTip{start.x + ahead.x * StartArrowPixels * pixel,
                            start.z + ahead.y * StartArrowPixels * pixel};
    if (Distance(pointer.at, arrowTip) <= HandleReachPixels * pixel) {
        drag_->kind = DragKind::StartTurn;
        return {};
    }
    if (Distance(pointer.at, start) <= (StartDotRadius + 2) * pixel) {
        drag_->kind = DragKind::StartPlace;
        return {};
    }
    // The first handle within reach wins, in the order of the selection, even if a later one is
    // closer.
    for (const std::size_t object : Selected()) {
        const std::optional<TObjectNumbers> numbers = NumbersOf(object);
        if (!numbers) continue;
        for (const PlanSpot handle : HandlesOf(*numbers))
            if (Distance(pointer.at, handle) <= HandleReachPixels * pixel) {
                drag_->kind = DragKind::Reshape;
                drag_->object = facts_->sources.objects[object].key;
                drag_->handle = handle;
                // The numbers at the press, against which DragStale checks the object on release.
                drag_->grabbed = {{drag_->object, *numbers}};
                drag_->targets = SnapTargetsOf(scene, facts_->sources, {object}, EyeOf(pointer));
                return {};
            }
    }
    const auto object = ObjectUnder(scene, facts_->sources, pointer.at.x, pointer.at.z,
                                    PointingReachPixels * pixel, EyeOf(pointer));
    if (!object) return StartFrame(pointer, std::nullopt);
    const std::string& key = facts_->sources.objects[*object].key;
    const auto found = std::find(selection_.begin(), selection_.end(), key);
    const bool wasSelected = found != selection_.end();
    // A floor lies under most drags: it moves only once it was selected before the press, and
    // a drag from it selects with a frame.
    if (!wasSelected && IsFloor(*object)) return StartFrame(pointer, key);
    if (pointer.shift && wasSelected) {
        // Unselecting ends the press here. Press sees the reply as not taken and resets the drag,
        // so moving on does not drag the remaining objects.
        selection_.erase(found);
        return NotTaken();
    }
    // Pressing one of several selected objects keeps them all, so that they can be moved together.
    // Only a release without a drag narrows the selection to the pressed one, through selectAlone.
    if (pointer.shift)
        selection_.push_back(key);
    else if (!wasSelected)
        selection_ = {key};
    else
        drag_->selectAlone = selection_.size() > 1;
    drag_->kind = DragKind::Move;
    drag_->object = key;
    // Read after the selection was changed above, so that it includes the pressed object. All of
    // these move together, while drag_->object alone gives the anchor that snaps.
    const std::vector<std::size_t> selected = Selected();
    for (const std::size_t each : selected)
        if (const std::optional<TObjectNumbers> numbers = NumbersOf(each))
            drag_->grabbed.emplace_back(facts_->sources.objects[each].key, *numbers);
    drag_->targets = SnapTargetsOf(scene, facts_->sources, selected, EyeOf(pointer));
    return {};
}

// A press on empty ground or on a floor not selected: a drag selects what its frame holds, a
// click the floor (Shift adds to the selection, or takes the floor out of it).
TSessionReply TEditSession::StartFrame(const TPlanPointer& pointer,
                                       std::optional<std::string> clicked) {
    drag_->kind = DragKind::Frame;
    drag_->adds = pointer.shift;
    drag_->clicked = std::move(clicked);
    // The eye of the press is kept for SelectFramed, which runs at the release and gets only the
    // drag.
    drag_->eye = EyeOf(pointer);
    return {};
}

void TEditSession::SelectFramed(const Drag& drag) {
    if (!drag.adds) selection_.clear();
    // The frame may be dragged in any direction: from (5, 4) to (1, 1) it covers x 1 to 5 and z 1
    // to 4. An object must lie wholly inside, so one reaching from x 2 to 6 is not taken.
    const double x0 = std::min(drag.pressed.x, drag.now.x),
                 x1 = std::max(drag.pressed.x, drag.now.x);
    const double z0 = std::min(drag.pressed.z, drag.now.z),
                 z1 = std::max(drag.pressed.z, drag.now.z);
    for (const TObjectSource& object : facts_->sources.objects) {
        // With Shift the old selection is still there, so keys it already holds are skipped to
        // keep each one listed once.
        if (object.wallCount == 0 ||
            std::find(selection_.begin(), selection_.end(), object.key) != selection_.end())
            continue;
        const TObjectExtent e = ExtentOf(facts_->scene, object);
        const bool inside = x0 <= e.x0 && e.x1 <= x1 && z0 <= e.z0 && e.z1 <= z1;
        // An upper storey is faded on the plan: the frame takes what the walker's storey holds.
        if (inside && e.bottom <= drag.eye) selection_.push_back(object.key);
    }
}

TSessionReply TEditSession::DragTo(const TPlanPointer& pointer) {
    if (!drag_) return NotTaken();
    Follow(*drag_, pointer);
    // The two distances are added, not taken as a straight line: 3 pixels across and 3 down count
    // as 6 against the slop.
    const double moved =
        std::abs(pointer.at.x - drag_->pressed.x) + std::abs(pointer.at.z - drag_->pressed.z);
    // Once started, a drag stays started even if the pointer comes back to where it was pressed.
    // Until then it has no landing, and its release counts as a click.
    if (!drag_->started && moved <= drag_->slop) return {};
    drag_->started = true;
    drag_->now = pointer.at;
    // Worked out once for each pointer move and kept, so the snap mark, the preview and the write
    // share one landing.
    drag_->carried = Carried(*drag_);
    return {};
}

// The modifiers and the plan's scale as they are now: Ctrl or Shift may be pressed mid-drag.
void TEditSession::Follow(Drag& drag, const TPlanPointer& pointer) const {
    drag.free = pointer.control;
    drag.axisLock = pointer.shift;
    drag.pixelsPerUnit = pointer.pixelsPerUnit;
    drag.reach = SnapReachPixels / pointer.pixelsPerUnit;
    // Ctrl trades the plan's grid for a step worked out from the scale. Together with the free
    // flag, which makes Land pass over the snap targets, it lets a point go nearly where the
    // pointer is.
    drag.grid = pointer.control ? PointerStep(pointer.pixelsPerUnit, Units()) : grid_;
}

TSessionReply TEditSession::Release(const TPlanPointer& pointer) {
    if (!drag_) return NotTaken();
    // Takes in the release's own position and modifiers, so the drag ends where the pointer is let
    // go, not where it last moved.
    DragTo(pointer);
    // The drag is copied and closed before anything is selected or written, so no way out below, a
    // refused write included, leaves it open.
    const Drag drag = *drag_;
    drag_.reset();
    if (drag.kind == DragKind::Frame) {
        if (drag.started)
            SelectFramed(drag);
        else if (!drag.clicked) {
            // A click on bare ground clears the selection; with Shift it leaves it as it was.
            if (!drag.adds) selection_.clear();
        } else if (!drag.adds)
            selection_ = {*drag.clicked};
        else if (const auto found = std::find(selection_.begin(), selection_.end(), *drag.clicked);
                 found != selection_.end())
            selection_.erase(found);
        else
            selection_.push_back(*drag.clicked);
        return {};
    }
    if (drag.started) return Commit(drag);
    // A press that never became a drag writes nothing, so a mere click in a drawing mode draws
    // nothing.
    if (drag.selectAlone) selection_ = {drag.object};
    return {};
}

// ---------------------------------------------------------------------------------------------
// The keys.

TSessionReply TEditSession::Key(const TKeyPress& press) {
    // ShowScene sets facts_ before file_, so this check also covers the facts that SelectAll reads
    // below.
    if (!file_) return NotTaken();
    const TEditKey key = press.key;
    // Typing a size goes first while drawing. What Type does not take falls through to the keys
    // below, so Escape still drops the drawing and a mode key still changes the mode.
    if (drag_ && drag_->kind == DragKind::Draw && !press.control) {
        const TSessionReply typed = Type(press);
        if (typed.taken) return typed;
    }
    if (key == TEditKey::Escape) {
        // Never the end of the editing: a slip of the key must not cost the history.
        if (drag_)
            drag_.reset();
        else
            selection_.clear();
        return {};
    }
    if (press.control) {
        if (key == TEditKey::Q || key == TEditKey::W) {
            TSessionReply reply;
            reply.end = true;
            return reply;
        }
        // Must be tested before plain Ctrl+Z, which does not look at Shift and would otherwise
        // turn this redo into an undo.
        if (key == TEditKey::Y || (key == TEditKey::Z && press.shift)) return Redo();
        if (key == TEditKey::Z) return Undo();
        if (key == TEditKey::D) return Duplicate();
        if (key == TEditKey::A) {
            SelectAll();
            return {};
        }
        return NotTaken();
    }
    // Shift without Ctrl stops here, so a shifted arrow does not nudge and a shifted letter does
    // not change the mode.
    if (press.shift) return NotTaken();
    if (key == TEditKey::Delete) return DeleteSelection();
    if (key == TEditKey::V) {
        TSessionReply reply;
        reply.showScene = true;
        return reply;
    }
    // The grid counts in file units, while the offset is added to scene coordinates, so it is
    // converted first.
    if (const auto step = KeyStep(key, Units().ToScene(grid_))) return Nudge(*step, press.time);
    if (const auto mode = ModeKey(key)) {
        SetMode(*mode);
        return {};
    }
    return NotTaken();
}

// A drawing's size typed while it is dragged: digits, a decimal mark and an x between two sides
// gather, Backspace takes one back, Enter draws it that size.
TSessionReply TEditSession::Type(const TKeyPress& press) {
    std::string& typed = drag_->typed;
    // With nothing typed, Backspace and Enter are not taken here and go back to Key.
    if (press.key == TEditKey::Backspace && !typed.empty()) {
        typed.pop_back();
        return {};
    }
    if (press.key == TEditKey::Enter && !typed.empty()) {
        // Asked here because OutcomeOf falls back to the pointer's landing when the text gives no
        // end. On a refusal the drag and its text stay, so the author can correct them.
        if (!TypedEnd(DrawKindOf(mode_), drag_->from, drag_->now, typed, Units())) {
            TSessionReply reply;
            reply.message = mode_ == TPlanMode::Wall
                                ? "\"" + typed + "\" is not a length: type one such as 2.5"
                                : "\"" + typed + "\" are not two sides: type them such as 3x4";
            return reply;
        }
        // Enter may come before the pointer has left the slop. The drag then has no landing yet,
        // and OutcomeOf works one out from the point of the press.
        drag_->started = true;
        const Drag drag = *drag_;
        drag_.reset();
        return Commit(drag);
    }
    // These characters are gathered in any order; whether they make a size is asked only on Enter.
    const bool sizeText =
        press.text.size() == 1 &&
        std::string_view("0123456789.,xX").find(press.text[0]) != std::string_view::npos;
    if (!sizeText) return NotTaken();
    typed += press.text;
    return {};
}

// ---------------------------------------------------------------------------------------------
// What the edits write.

// Whether a load since the press changed what the drag was made on: it is then not written.
std::optional<std::string> TEditSession::DragStale(const Drag& drag) const {
    // Only what the drag grabbed is compared, so a load that changed other objects does not cost
    // the drag. A drawing grabs nothing and passes. An object that is gone counts as changed.
    for (const auto& [key, numbers] : drag.grabbed) {
        const std::optional<std::size_t> object = ObjectNamed(key);
        if (!object || NumbersOf(*object) != std::optional(numbers))
            return "The drag was dropped: " + key + " was changed in " + scenePath_ +
                   " while it was dragged";
    }
    const TScene& scene = facts_->scene;
    const bool startDrag = drag.kind == DragKind::StartPlace || drag.kind == DragKind::StartTurn;
    if (startDrag && (scene.StartPos.x != drag.start.x || scene.StartPos.y != drag.start.y ||
                      scene.StartPos.z != drag.start.z || scene.StartYaw != drag.startYaw))
        return "The drag was dropped: the start was changed in " + scenePath_ +
               " while it was dragged";
    return std::nullopt;
}

TSnap TEditSession::Land(const Drag& drag, PlanSpot point) const {
    // Ctrl ignores the snap targets and rounds to the drag's step alone, so the landing names no
    // object whose spelling Commit would follow.
    if (drag.free) return {Snapped(point, drag.grid, Units()), TSnapKind::Free, std::nullopt};
    return SnapPoint(point, drag.targets, drag.reach, drag.grid, Units());
}

// The pair is the point being carried and where it lands. A move needs both, as their difference
// is its offset; drawing and reshaping use only the landing. Start drags and frames have none.
std::optional<std::pair<PlanSpot, TSnap>> TEditSession::Carried(const Drag& drag) const {
    const std::optional<std::size_t> grabbed = ObjectNamed(drag.object);
    const std::optional<TObjectNumbers> numbers =
        grabbed ? NumbersOf(*grabbed) : std::optional<TObjectNumbers>();
    switch (drag.kind) {
        case DragKind::Draw:
            // The axis lock is for walls alone; Shift changes nothing for a floor or a box. It
            // comes before Land, so with Ctrl held as well the wall keeps to its axis, at the
            // finer step.
            if (drag.axisLock && mode_ == TPlanMode::Wall)
                return std::pair(drag.now,
                                 TSnap{AxisLocked(drag.from, drag.now, drag.grid, Units()),
                                       TSnapKind::Axis, std::nullopt});
            return std::pair(drag.now, Land(drag, drag.now));
        case DragKind::Reshape: {
            if (!numbers) return std::nullopt;
            const std::vector<PlanSpot> handles = HandlesOf(*numbers);
            // An upright wall's end keeps to an axis from its other end.
            if (drag.axisLock && handles.size() == 2) {
                // The end that stays is the one farther from the grab: with ends at (0, 0) and (4,
                // 0) and the grab at (4, 0), it is (0, 0).
                const PlanSpot other =
                    Distance(handles[0], drag.handle) < Distance(handles[1], drag.handle)
                        ? handles[1]
                        : handles[0];
                return std::pair(drag.now, TSnap{AxisLocked(other, drag.now, drag.grid, Units()),
                                                 TSnapKind::Axis, std::nullopt});
            }
            return std::pair(drag.now, Land(drag, drag.now));
        }
        case DragKind::Move: {
            if (!numbers) return std::nullopt;
            // The object snaps by a point of its own outline, not by the pointer. Pressed at (2,
            // 2) with the anchor at (1, 1) and the pointer now at (5, 3), the anchor is carried to
            // (4, 2), and Land settles it from there.
            const PlanSpot anchor = AnchorOf(OutlineOf(*numbers), drag.pressed);
            const PlanSpot carried{anchor.x + drag.now.x - drag.pressed.x,
                                   anchor.z + drag.now.z - drag.pressed.z};
            return std::pair(anchor, Land(drag, carried));
        }
        default:
            return std::nullopt;
    }
}

TDragOutcome TEditSession::OutcomeOf(const Drag& drag) const {
    TDragOutcome outcome;
    const TScene& scene = facts_->scene;
    const PlanSpot start{scene.StartPos.x, scene.StartPos.z};
    const std::optional<std::size_t> grabbed = ObjectNamed(drag.object);
    const std::optional<TObjectNumbers> numbers =
        grabbed ? NumbersOf(*grabbed) : std::optional<TObjectNumbers>();
    // The landing DragTo kept is used where there is one, so the write matches what was last
    // shown; otherwise it is worked out now.
    const std::optional<std::pair<PlanSpot, TSnap>> carried =
        drag.carried ? drag.carried : Carried(drag);
    // The start's numbers are not scaled: its grid counts in scene units.
    const double startGrid = drag.free ? PointerStep(drag.pixelsPerUnit) : grid_;
    switch (drag.kind) {
        case DragKind::Move: {
            if (!carried) break;
            const auto& [anchor, lands] = *carried;
            // The height offset is 0, as a drag on the plan does not lift anything. The offset is
            // applied to the numbers grabbed at the press, so repeated previews do not add up, and
            // the objects keep their places relative to each other.
            const TVertex by{lands.at.x - anchor.x, 0, lands.at.z - anchor.z};
            for (const auto& [key, dragged] : drag.grabbed)
                if (const auto object = ObjectNamed(key))
                    outcome.changed.emplace_back(*object, Moved(dragged, by, Units()));
            break;
        }
        case DragKind::Reshape:
            if (!numbers || !carried) break;
            outcome.changed.emplace_back(*grabbed,
                                         Reshaped(*numbers, drag.handle, carried->second.at));
            break;
        case DragKind::Draw: {
            const TDrawKind kind = DrawKindOf(mode_);
            // A typed size wins over the pointer, which still serves when the text gives no end.
            // Carried gives a landing for any drawing, so it is read here without a check.
            const PlanSpot to = TypedEnd(kind, drag.from, carried->second.at, drag.typed, Units())
                                    .value_or(carried->second.at);
            outcome.added = Drawn(kind, material_, drag.from, to, drag.bottom, height_, Units());
            break;
        }
        case DragKind::StartPlace: {
            // The start moves by the drag's offset instead of jumping to the pointer, so it does
            // not matter where on the dot it was pressed.
            const TVertex by = DragOffset({start}, drag.pressed, drag.now, startGrid);
            outcome.start = StartLanding(scene, scene.StartPos.x + by.x, scene.StartPos.z + by.z);
            outcome.yaw = scene.StartYaw;
            break;
        }
        case DragKind::StartTurn: {
            // Free, the yaw keeps the digits the pointer's distance from the start can mean.
            const double pixelsPerDegree =
                Distance(start, drag.now) * drag.pixelsPerUnit * std::numbers::pi / 180;
            const double step = drag.free ? PointerStep(pixelsPerDegree) : YawStep;
            // The position goes along unchanged, because a set start is what tells Commit to write
            // the start at all.
            outcome.start = scene.StartPos;
            outcome.yaw = YawToward(start, drag.now, step);
            break;
        }
        case DragKind::Frame:
            break;
    }
    return outcome;
}

TSessionReply TEditSession::Commit(const Drag& drag) {
    // Comes before OutcomeOf, so a drag made on numbers that have changed since is dropped with a
    // message instead of writing over them.
    if (const std::optional<std::string> stale = DragStale(drag)) {
        TSessionReply reply;
        reply.message = *stale;
        return reply;
    }
    const TDragOutcome outcome = OutcomeOf(drag);
    // A point held to another object's end or line writes that object's numbers as it spells
    // them.
    std::vector<std::size_t> spelledLike;
    if (drag.kind == DragKind::Draw && drag.fromObject) spelledLike.push_back(*drag.fromObject);
    if (drag.carried && drag.carried->second.object)
        spelledLike.push_back(*drag.carried->second.object);
    const auto spell = [&](TSceneEdit& edit) {
        for (const std::size_t object : spelledLike) edit.SpellLike(object);
    };
    if (outcome.added) {
        // Remembered for the next drawing that finds no floor under its first point.
        lastFloor_ = drag.bottom;
        // Built here and not through Write, because the undo name needs the key of the added
        // object, which is known only after Add.
        TSceneEdit edit(*facts_);
        spell(edit);
        edit.Add(*outcome.added);
        // A drawing is named by what it adds.
        const std::string name = edit.Added().empty() ? "draw" : "draw " + edit.Added().front().key;
        return WriteEdit(edit, name, true, false);
    }
    if (outcome.start)
        return Write([&](TSceneEdit& edit) { edit.SetStart(*outcome.start, outcome.yaw); },
                     drag.kind == DragKind::StartTurn ? "turn the start" : "place the start");
    // Nothing to write, as when the grabbed object gives no numbers: the scene and the history
    // stay as they are.
    if (outcome.changed.empty()) return {};
    std::vector<std::size_t> objects;
    for (const auto& [object, numbers] : outcome.changed) objects.push_back(object);
    return Write(
        [&](TSceneEdit& edit) {
            spell(edit);
            for (const auto& [object, numbers] : outcome.changed) edit.SetNumbers(object, numbers);
        },
        (drag.kind == DragKind::Reshape ? "reshape " : "move ") + Named(objects));
}

TSessionReply TEditSession::Nudge(const TVertex& by, double time) {
    if (selection_.empty()) return {};
    const std::vector<std::size_t> objects = Selected();
    // Nudges merge into one undo step while the selection stays the same and each follows the last
    // within NudgeRunSeconds. The time is renewed by each nudge, so a long run of quick ones is
    // still undone at once. This is read before Write, which resets nudges_.
    const bool merge = nudges_ && nudges_->selection == selection_ &&
                       time - nudges_->time < NudgeRunSeconds && time >= nudges_->time;
    const std::vector<std::string> selection = selection_;
    TSessionReply reply = Write(
        [&](TSceneEdit& edit) {
            for (const std::size_t object : objects)
                if (const std::optional<TObjectNumbers> numbers = NumbersOf(object))
                    edit.SetNumbers(object, Moved(*numbers, by, Units()));
        },
        "move " + Named(objects), false, merge);
    // WriteEdit has ended the run, so it is opened again here, and only if the reply asks for a
    // reload.
    if (reply.reload) nudges_ = NudgeRun{selection, time};
    return reply;
}

TSessionReply TEditSession::Duplicate() {
    if (selection_.empty()) return {};
    // The copies are shifted one grid step along both x and z, so they do not lie exactly on their
    // originals. Selecting what was added leaves the copies selected after the next load, ready to
    // be moved.
    const double step = Units().ToScene(grid_);
    const std::vector<std::size_t> objects = Selected();
    return Write(
        [&](TSceneEdit& edit) {
            for (const std::size_t object : objects)
                if (const std::optional<TObjectNumbers> numbers = NumbersOf(object))
                    edit.Add(Moved(*numbers, {step, 0, step}, Units()));
        },
        "duplicate " + Named(objects), true);
}

TSessionReply TEditSession::DeleteSelection() {
    if (selection_.empty()) return {};
    const std::vector<std::size_t> objects = Selected();
    return Write(
        [&](TSceneEdit& edit) {
            // The deleted keys stay in the selection until the next ShowScene, which keeps only
            // keys the scene still has.
            for (const std::size_t object : objects) edit.Delete(object);
        },
        "delete " + Named(objects));
}

TSessionReply TEditSession::Undo() {
    // Ends a run of nudges, so that the next one starts its own step instead of merging into
    // history that has just been stepped through. Key has checked file_ before calling.
    nudges_.reset();
    return Finished(file_->Undo());
}

TSessionReply TEditSession::Redo() {
    nudges_.reset();
    return Finished(file_->Redo());
}

TSessionReply TEditSession::Write(const std::function<void(TSceneEdit&)>& steps, std::string name,
                                  bool selectAdded, bool merge) {
    if (!facts_ || !file_) return {};
    TSceneEdit edit(*facts_);
    // The steps run here and are not kept, so callers may capture their local variables by
    // reference.
    steps(edit);
    return WriteEdit(edit, name, selectAdded, merge);
}

TSessionReply TEditSession::WriteEdit(const TSceneEdit& edit, const std::string& name,
                                      bool selectAdded, bool merge) {
    if (!facts_ || !file_) return {};
    // Any write ends the run of nudges; Nudge has read it by now and sets it again afterwards.
    nudges_.reset();
    std::shared_ptr<const TSceneRead> readBack;
    const TEditResult result =
        file_->Apply(facts_->ini.Text(), edit.Finish(&readBack), name, merge);
    // facts_ still holds the scene before the edit, so these are the keys the next ShowScene
    // treats as old. They are collected only if the text was written, as otherwise a later load
    // would select objects this edit did not add.
    if (selectAdded && result.kind == TEditResult::Kind::Written) {
        keysBeforeAdding_.emplace();
        for (const TObjectSource& object : facts_->sources.objects)
            keysBeforeAdding_->insert(object.key);
    }
    TSessionReply reply = Finished(result);
    // Handed on only for a written edit, since otherwise it would describe a text that did not
    // reach the file.
    if (result.kind == TEditResult::Kind::Written) reply.readBack = std::move(readBack);
    return reply;
}

// The facts are those of the load before the edit until the caller's load hands the new ones
// over.
TSessionReply TEditSession::Finished(const TEditResult& result) {
    TSessionReply reply;
    reply.message = result.message;
    // A file changed on disk asks for a load as well: the facts held here no longer match it.
    reply.reload = result.kind == TEditResult::Kind::Written ||
                   result.kind == TEditResult::Kind::ChangedOnDisk;
    return reply;
}

// ---------------------------------------------------------------------------------------------

std::optional<std::size_t> TEditSession::ObjectNamed(const std::string& key) const {
    if (!facts_) return std::nullopt;
    const auto& all = facts_->sources.objects;
    // Where several objects share a key, the first one answers for it.
    const auto found = std::find_if(all.begin(), all.end(),
                                    [&](const TObjectSource& object) { return object.key == key; });
    if (found == all.end()) return std::nullopt;
    return std::size_t(found - all.begin());
}

void TEditSession::SelectAll() {
    selection_.clear();
    for (const TObjectSource& object : facts_->sources.objects)
        if (object.wallCount > 0 &&
            std::find(selection_.begin(), selection_.end(), object.key) == selection_.end())
            selection_.push_back(object.key);
}

void TEditSession::SelectObject(std::size_t object) {
    // An index out of range, or an object without walls, leaves the selection as it was.
    if (!facts_ || object >= facts_->sources.objects.size()) return;
    const TObjectSource& source = facts_->sources.objects[object];
    if (source.wallCount > 0) selection_ = {source.key};
}

std::vector<std::size_t> TEditSession::Selected() const {
    // The indices follow the order of the selection and hold only for the facts at hand. A key
    // that no object has is passed over, so the result can be shorter than the selection.
    std::vector<std::size_t> objects;
    for (const std::string& key : selection_)
        if (const auto object = ObjectNamed(key)) objects.push_back(*object);
    return objects;
}

std::optional<TObjectNumbers> TEditSession::NumbersOf(std::size_t object) const {
    // Reads the facts without asking whether there are any, so a scene must have been loaded.
    return ObjectNumbersOf(*facts_, object);
}

bool TEditSession::IsFloor(std::size_t object) const {
    const TObjectSource& source = facts_->sources.objects[object];
    // One horizontal wall at any height counts, a ceiling too. The count is tested first, so
    // firstWall is read only for an object that has a wall.
    return source.type == TObjectType::Wall && source.wallCount == 1 &&
           facts_->scene.Walls[source.firstWall].Plane == PlaneY;
}

// Where something drawn at the point stands: the author's floor height once typed, else the
// floor under the point on the walker's storey, else where the last drawn thing stood.
double TEditSession::Bottom(PlanSpot at, std::optional<double> eye) const {
    if (typedFloor_) return Units().ToScene(*typedFloor_);
    const TScene& scene = facts_->scene;
    // Without an eye the level is that of someone standing at the start: a start at y 3 with a
    // stand height of 1.7 gives 4.7.
    const double level = eye.value_or(scene.StartPos.y + scene.StandHeight);
    const std::optional<std::size_t> floor = FloorUnder(scene, at.x, at.z, level);
    // A floor is horizontal, so the height of one corner is that of the whole.
    return floor ? scene.Walls[*floor].P1.y : lastFloor_;
}

// The objects as an undo step names them: the key of one, the count of several.
std::string TEditSession::Named(const std::vector<std::size_t>& objects) const {
    if (objects.size() == 1) return facts_->sources.objects[objects.front()].key;
    return std::to_string(objects.size()) + " objects";
}

double TEditSession::FloorShown() const {
    // The typed height is kept in file units, just as the author gave it, while lastFloor_ is in
    // scene units and has to be converted and tidied.
    return typedFloor_ ? *typedFloor_ : Tidy(Units().ToFile(lastFloor_));
}

TFileUnits TEditSession::Units() const {
    return {facts_ ? facts_->scene.SceneScale : 1};
}

std::optional<double> TEditSession::SelectionMaterial() const {
    std::optional<double> material;
    for (const std::size_t object : Selected()) {
        const std::optional<TObjectNumbers> numbers = NumbersOf(object);
        // Materials 3 and 3 give 3; 3 and 5 give nothing, and so do an empty selection and one
        // with an object that gives no numbers.
        if (!numbers || (material && *material != MaterialOf(*numbers))) return std::nullopt;
        material = MaterialOf(*numbers);
    }
    return material;
}

TInspection TEditSession::Inspection() const {
    TInspection inspection;
    if (!facts_) return inspection;
    const TScene& scene = facts_->scene;
    const std::vector<std::size_t> objects = Selected();
    if (objects.empty()) {
        inspection.title = "the start";
        // SetField finds the start's numbers by their place in this list, so its array must keep
        // the same order.
        inspection.fields = {{"start", "x", scene.StartPos.x},
                             {"start", "y", scene.StartPos.y},
                             {"start", "z", scene.StartPos.z},
                             {"angles", "pitch", scene.StartPitch},
                             {"angles", "yaw", scene.StartYaw}};
        return inspection;
    }
    inspection.title = Named(objects);
    if (const std::optional<double> material = SelectionMaterial())
        for (const TMaterialSource& source : facts_->sources.materials)
            if (source.id == *material) inspection.material = source.section;
    // The numbers in the value's order, each object's; the fields need one kind of object.
    std::vector<std::vector<double>> values;
    const TObjectType type = facts_->sources.objects[objects.front()].type;
    for (const std::size_t object : objects) {
        const std::optional<TObjectNumbers> numbers = NumbersOf(object);
        // A selection of mixed kinds shows its title and shared material but no fields, which also
        // keeps SetField from writing to it.
        if (!numbers || TypeOf(*numbers) != type) return inspection;
        values.push_back(ValueNumbers(*numbers));
    }
    // Number 0 is the material, shown on its own, so field 0 is number 1; SetField adds the 1
    // back.
    for (std::size_t i = 1; i < values.front().size(); ++i) {
        const TNumberName name = NumberNameOf(type, i);
        TInspectorField field{name.group, name.name, values.front()[i]};
        // A number on which the objects differ is shown empty: heights of 2 and 3 give no value, 2
        // and 2 give 2.
        for (const std::vector<double>& value : values)
            if (value[i] != values.front()[i]) field.value.reset();
        // Only coordinates are scaled between scene and file, and SetField converts the same ones
        // back.
        if (NumberKindOf(type, i) == TNumberKind::Coordinate && field.value)
            field.value = Tidy(Units().ToFile(*field.value));
        field.flag = NumberKindOf(type, i) == TNumberKind::Plain;
        inspection.fields.push_back(field);
    }
    return inspection;
}

TSessionReply TEditSession::SetField(std::size_t field, double value) {
    if (!facts_) return {};
    const TScene& scene = facts_->scene;
    const std::vector<std::size_t> objects = Selected();
    // Rebuilt to check the index against what the selection shows now, and to name the undo step.
    const TInspection inspection = Inspection();
    if (field >= inspection.fields.size()) return {};
    const std::string name =
        "set " + inspection.fields[field].group + " " + inspection.fields[field].name;
    if (objects.empty()) {
        TVertex start = scene.StartPos;
        double pitch = scene.StartPitch, yaw = scene.StartYaw;
        // The same order as the start's fields in Inspection. They are not converted, as the
        // start's numbers are not scaled.
        double* const numbers[] = {&start.x, &start.y, &start.z, &pitch, &yaw};
        *numbers[field] = value;
        return Write([&](TSceneEdit& edit) { edit.SetStart(start, yaw, pitch); },
                     name + " of the start");
    }
    const std::size_t index = field + 1;  // the value's numbers after the material
    return Write(
        [&](TSceneEdit& edit) {
            for (const std::size_t object : objects) {
                const std::optional<TObjectNumbers> numbers = NumbersOf(object);
                if (!numbers) continue;
                const TObjectType type = TypeOf(*numbers);
                std::vector<double> changed = ValueNumbers(*numbers);
                changed[index] = NumberKindOf(type, index) == TNumberKind::Coordinate
                                     ? Units().ToScene(value)
                                     : value;
                // If the changed numbers make no valid value for an object, that object is left as
                // it is and the others are still set.
                if (const auto made = FromValueNumbers(type, changed))
                    edit.SetNumbers(object, *made);
            }
        },
        name + " of " + Named(objects));
}

std::optional<TSnap> TEditSession::SnapMark() const {
    if (!drag_ || !drag_->started || !facts_) return std::nullopt;
    // Frames and start drags carry no point, so they have no mark.
    if (!drag_->carried) return std::nullopt;
    return drag_->carried->second;
}

std::optional<std::pair<PlanSpot, PlanSpot>> TEditSession::SelectionFrame() const {
    if (!drag_ || !drag_->started || drag_->kind != DragKind::Frame) return std::nullopt;
    // The corners come as they were dragged and are not sorted, so the second may lie left of or
    // above the first.
    return std::pair(drag_->pressed, drag_->now);
}

std::string TEditSession::Readout() const {
    const std::optional<TDragOutcome> outcome = Preview();
    // Before the drag passes the slop there is no outcome, but a size already typed is still
    // shown.
    if (!outcome) return drag_ && !drag_->typed.empty() ? TypedReadout(drag_->typed) : "";
    const TFileUnits units = Units();
    std::string readout;
    const auto shape = [&](const TObjectNumbers& numbers) {
        // A wall with two handles is upright and reads as a length and an angle; anything else
        // reads as the two sides of its outline.
        const std::vector<PlanSpot> handles = HandlesOf(numbers);
        return std::holds_alternative<TWallNumbers>(numbers) && handles.size() == 2
                   ? LengthAndAngle(handles[0], handles[1], units)
                   : Sides(OutlineOf(numbers), units);
    };
    switch (drag_->kind) {
        case DragKind::Draw:
            if (outcome->added) readout = shape(*outcome->added);
            break;
        case DragKind::Reshape:
            if (!outcome->changed.empty()) readout = shape(outcome->changed.front().second);
            break;
        case DragKind::Move:
            if (const auto& carried = drag_->carried)
                readout = "moved " + LengthAndAngle(carried->first, carried->second.at, units);
            break;
        case DragKind::StartPlace: {
            const TVertex& from = facts_->scene.StartPos;
            // The start's numbers are not scaled, so the scene's units are left out of this
            // distance.
            readout = "moved " +
                      LengthAndAngle({from.x, from.z}, {outcome->start->x, outcome->start->z}, {});
            break;
        }
        case DragKind::StartTurn:
            readout = "yaw " + Readable(outcome->yaw) + "°";
            break;
        case DragKind::Frame:
            break;
    }
    if (!drag_->typed.empty())
        readout += (readout.empty() ? "" : "  ·  ") + TypedReadout(drag_->typed);
    return readout;
}

std::optional<TDragOutcome> TEditSession::Preview() const {
    if (!drag_ || !drag_->started || !facts_) return std::nullopt;
    return OutcomeOf(*drag_);
}

std::string TEditSession::StatusText() const {
    std::string text;
    // With eight objects selected, six keys are listed, followed by " and 2 more".
    for (std::size_t i = 0; i < selection_.size() && i < KeysShown; ++i)
        text += (i == 0 ? "selected: " : " ") + selection_[i];
    if (selection_.size() > KeysShown)
        text += " and " + std::to_string(selection_.size() - KeysShown) + " more";
    if (!file_) return text;
    const TEditHistory& history = file_->History();
    const auto add = [&](const std::string& part) { text += (text.empty() ? "" : "  ·  ") + part; };
    // A blocked undo is still named, so the author can see which step cannot be taken back.
    if (!history.UndoName().empty())
        add((history.UndoBlocked() ? "Ctrl+Z cannot undo " : "Ctrl+Z: undo ") + history.UndoName());
    if (!history.RedoName().empty()) add("Ctrl+Y: redo " + history.RedoName());
    return text;
}
