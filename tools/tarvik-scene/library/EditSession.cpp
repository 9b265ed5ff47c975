// The editing of a scene on its plan, without a window.
#include "library/EditSession.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "library/PlanDrawing.h"
#include "library/PlanLayout.h"
#include "library/SceneText.h"

namespace {

constexpr std::size_t KeysShown = 6;  // of the selection, in the status line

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

TSessionReply NotTaken() {
    TSessionReply reply;
    reply.taken = false;
    return reply;
}

}  // namespace

TEditSession::TEditSession(std::string scenePath) : scenePath_(std::move(scenePath)) {}

void TEditSession::ShowScene(const SceneFacts& load) {
    facts_.emplace(load);
    if (file_)
        file_->Read(load.ini.Text());
    else
        file_.emplace(scenePath_, std::string(load.ini.Text()));
    // The selection follows its keys; after an addition it is what was added.
    std::vector<std::string> selected;
    for (const TObjectSource& object : load.sources.objects) {
        const bool wanted = keysBeforeAdding_ ? !keysBeforeAdding_->contains(object.key)
                                              : std::find(selection_.begin(), selection_.end(),
                                                          object.key) != selection_.end();
        if (wanted && object.wallCount > 0 &&
            std::find(selected.begin(), selected.end(), object.key) == selected.end())
            selected.push_back(object.key);
    }
    selection_ = selected;
    keysBeforeAdding_.reset();
    // The material drawn with is one the scene has.
    const auto& materials = load.sources.materials;
    const bool known = std::any_of(materials.begin(), materials.end(),
                                   [&](const TMaterialSource& m) { return m.id == material_; });
    if (!known && !materials.empty()) material_ = materials.front().id;
}

void TEditSession::SetMode(TPlanMode mode) {
    mode_ = mode;
    drag_.reset();
}

TSessionReply TEditSession::ChooseMaterial(double material) {
    material_ = material;
    if (selection_.empty()) return {};
    const std::vector<std::size_t> objects = Selected();
    return Write(
        [&](TSceneEdit& edit) {
            for (const std::size_t object : objects) {
                std::optional<TObjectNumbers> numbers = NumbersOf(object);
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
    drag_->slop = ClickSlopPixels / pointer.pixelsPerUnit;
    drag_->grid = pointer.control ? 0 : grid_;
    drag_->start = facts_->scene.StartPos;
    drag_->startYaw = facts_->scene.StartYaw;
    if (mode_ != TPlanMode::Select) {
        drag_->kind = DragKind::Draw;
        drag_->bottom = Bottom(Snapped(pointer.at, drag_->grid), pointer.eye);
        return {};
    }
    TSessionReply reply = PressInSelectMode(pointer);
    if (!reply.taken) drag_.reset();
    return reply;
}

// The start's arrow and dot first, then a selected object's handles, then any object.
TSessionReply TEditSession::PressInSelectMode(const TPlanPointer& pointer) {
    const TScene& scene = facts_->scene;
    const double pixel = 1 / pointer.pixelsPerUnit;
    const PlanSpot start{scene.StartPos.x, scene.StartPos.z};
    const PlanPoint ahead = YawDirection(scene.StartYaw);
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
    for (const std::size_t object : Selected()) {
        const std::optional<TObjectNumbers> numbers = NumbersOf(object);
        if (!numbers) continue;
        for (const PlanSpot handle : HandlesOf(*numbers))
            if (Distance(pointer.at, handle) <= HandleReachPixels * pixel) {
                drag_->kind = DragKind::Reshape;
                drag_->object = facts_->sources.objects[object].key;
                drag_->handle = handle;
                drag_->grabbed = {{drag_->object, *numbers}};
                return {};
            }
    }
    const auto object =
        ObjectUnder(scene, facts_->sources, pointer.at.x, pointer.at.z, PointingReachPixels * pixel,
                    pointer.eye.value_or(std::numeric_limits<double>::infinity()));
    if (!object) {
        if (!pointer.shift) selection_.clear();
        return NotTaken();
    }
    const std::string& key = facts_->sources.objects[*object].key;
    const auto found = std::find(selection_.begin(), selection_.end(), key);
    const bool wasSelected = found != selection_.end();
    if (pointer.shift && wasSelected) {
        selection_.erase(found);
        return NotTaken();
    }
    if (pointer.shift)
        selection_.push_back(key);
    else if (!wasSelected)
        selection_ = {key};
    else
        drag_->selectAlone = selection_.size() > 1;
    // A floor lies under most drags: it moves only once it was selected before the press.
    if (!wasSelected && IsFloor(*object)) return NotTaken();
    drag_->kind = DragKind::Move;
    drag_->object = key;
    for (const std::size_t selected : Selected())
        if (const std::optional<TObjectNumbers> numbers = NumbersOf(selected))
            drag_->grabbed.emplace_back(facts_->sources.objects[selected].key, *numbers);
    return {};
}

TSessionReply TEditSession::DragTo(const TPlanPointer& pointer) {
    if (!drag_) return NotTaken();
    const double moved =
        std::abs(pointer.at.x - drag_->pressed.x) + std::abs(pointer.at.z - drag_->pressed.z);
    if (!drag_->started && moved <= drag_->slop) return {};
    drag_->started = true;
    drag_->now = pointer.at;
    drag_->grid = pointer.control ? 0 : grid_;
    return {};
}

TSessionReply TEditSession::Release(const TPlanPointer& pointer) {
    if (!drag_) return NotTaken();
    DragTo(pointer);
    const Drag drag = *drag_;
    drag_.reset();
    if (drag.started) return Commit(drag);
    if (drag.selectAlone) selection_ = {drag.object};
    return {};
}

// ---------------------------------------------------------------------------------------------
// The keys.

TSessionReply TEditSession::Key(const TKeyPress& press) {
    if (!file_) return NotTaken();
    const TEditKey key = press.key;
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
        if (key == TEditKey::Y || (key == TEditKey::Z && press.shift)) return Redo();
        if (key == TEditKey::Z) return Undo();
        if (key == TEditKey::D) return Duplicate();
        if (key == TEditKey::A) {
            SelectAll();
            return {};
        }
        return NotTaken();
    }
    if (press.shift) return NotTaken();
    if (key == TEditKey::Delete) return DeleteSelection();
    if (key == TEditKey::V) {
        TSessionReply reply;
        reply.showScene = true;
        return reply;
    }
    if (const auto step = KeyStep(key, grid_)) return Nudge(*step, press.time);
    if (const auto mode = ModeKey(key)) {
        SetMode(*mode);
        return {};
    }
    return NotTaken();
}

// ---------------------------------------------------------------------------------------------
// What the edits write.

// Whether a load since the press changed what the drag was made on: it is then not written.
std::optional<std::string> TEditSession::DragStale(const Drag& drag) const {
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

TDragOutcome TEditSession::OutcomeOf(const Drag& drag) const {
    TDragOutcome outcome;
    const TScene& scene = facts_->scene;
    const PlanSpot start{scene.StartPos.x, scene.StartPos.z};
    const std::optional<std::size_t> grabbed = ObjectNamed(drag.object);
    const std::optional<TObjectNumbers> numbers =
        grabbed ? NumbersOf(*grabbed) : std::optional<TObjectNumbers>();
    switch (drag.kind) {
        case DragKind::Move: {
            if (!numbers) break;
            const TVertex by = DragOffset(OutlineOf(*numbers), drag.pressed, drag.now, drag.grid);
            for (const auto& [key, dragged] : drag.grabbed)
                if (const auto object = ObjectNamed(key))
                    outcome.changed.emplace_back(*object, Moved(dragged, by));
            break;
        }
        case DragKind::Reshape:
            if (!numbers) break;
            outcome.changed.emplace_back(
                *grabbed, Reshaped(*numbers, drag.handle, Snapped(drag.now, drag.grid)));
            break;
        case DragKind::Draw:
            outcome.added = Drawn(DrawKindOf(mode_), material_, Snapped(drag.pressed, drag.grid),
                                  Snapped(drag.now, drag.grid), drag.bottom, height_);
            break;
        case DragKind::StartPlace: {
            const TVertex by = DragOffset({start}, drag.pressed, drag.now, drag.grid);
            outcome.start = StartLanding(scene, scene.StartPos.x + by.x, scene.StartPos.z + by.z);
            outcome.yaw = scene.StartYaw;
            break;
        }
        case DragKind::StartTurn:
            outcome.start = scene.StartPos;
            outcome.yaw = YawToward(start, drag.now, drag.grid > 0 ? YawStep : 0);
            break;
    }
    return outcome;
}

TSessionReply TEditSession::Commit(const Drag& drag) {
    if (const std::optional<std::string> stale = DragStale(drag)) {
        TSessionReply reply;
        reply.message = *stale;
        return reply;
    }
    const TDragOutcome outcome = OutcomeOf(drag);
    if (outcome.added) {
        lastFloor_ = drag.bottom;
        TSceneEdit edit(*facts_);
        edit.Add(*outcome.added);
        // A drawing is named by what it adds.
        const std::string name = edit.Added().empty() ? "draw" : "draw " + edit.Added().front().key;
        return WriteEdit(edit, name, true, false);
    }
    if (outcome.start)
        return Write([&](TSceneEdit& edit) { edit.SetStart(*outcome.start, outcome.yaw); },
                     drag.kind == DragKind::StartTurn ? "turn the start" : "place the start");
    if (outcome.changed.empty()) return {};
    std::vector<std::size_t> objects;
    for (const auto& [object, numbers] : outcome.changed) objects.push_back(object);
    return Write(
        [&](TSceneEdit& edit) {
            for (const auto& [object, numbers] : outcome.changed) edit.SetNumbers(object, numbers);
        },
        (drag.kind == DragKind::Reshape ? "reshape " : "move ") + Named(objects));
}

TSessionReply TEditSession::Nudge(const TVertex& by, double time) {
    if (selection_.empty()) return {};
    const std::vector<std::size_t> objects = Selected();
    const bool merge = nudges_ && nudges_->selection == selection_ &&
                       time - nudges_->time < NudgeRunSeconds && time >= nudges_->time;
    const std::vector<std::string> selection = selection_;
    TSessionReply reply = Write(
        [&](TSceneEdit& edit) {
            for (const std::size_t object : objects)
                if (const std::optional<TObjectNumbers> numbers = NumbersOf(object))
                    edit.SetNumbers(object, Moved(*numbers, by));
        },
        "move " + Named(objects), false, merge);
    if (reply.reload) nudges_ = NudgeRun{selection, time};
    return reply;
}

TSessionReply TEditSession::Duplicate() {
    if (selection_.empty()) return {};
    const std::vector<std::size_t> objects = Selected();
    return Write(
        [&](TSceneEdit& edit) {
            for (const std::size_t object : objects)
                if (const std::optional<TObjectNumbers> numbers = NumbersOf(object))
                    edit.Add(Moved(*numbers, {grid_, 0, grid_}));
        },
        "duplicate " + Named(objects), true);
}

TSessionReply TEditSession::DeleteSelection() {
    if (selection_.empty()) return {};
    const std::vector<std::size_t> objects = Selected();
    return Write(
        [&](TSceneEdit& edit) {
            for (const std::size_t object : objects) edit.Delete(object);
        },
        "delete " + Named(objects));
}

TSessionReply TEditSession::Undo() {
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
    steps(edit);
    return WriteEdit(edit, name, selectAdded, merge);
}

TSessionReply TEditSession::WriteEdit(const TSceneEdit& edit, const std::string& name,
                                      bool selectAdded, bool merge) {
    if (!facts_ || !file_) return {};
    nudges_.reset();
    std::shared_ptr<const TSceneRead> readBack;
    const TEditResult result =
        file_->Apply(facts_->ini.Text(), edit.Finish(&readBack), name, merge);
    if (selectAdded && result.kind == TEditResult::Kind::Written) {
        keysBeforeAdding_.emplace();
        for (const TObjectSource& object : facts_->sources.objects)
            keysBeforeAdding_->insert(object.key);
    }
    TSessionReply reply = Finished(result);
    if (result.kind == TEditResult::Kind::Written) reply.readBack = std::move(readBack);
    return reply;
}

// The facts are those of the load before the edit until the caller's load hands the new ones
// over.
TSessionReply TEditSession::Finished(const TEditResult& result) {
    TSessionReply reply;
    reply.message = result.message;
    reply.reload = result.kind == TEditResult::Kind::Written ||
                   result.kind == TEditResult::Kind::ChangedOnDisk;
    return reply;
}

// ---------------------------------------------------------------------------------------------

std::optional<std::size_t> TEditSession::ObjectNamed(const std::string& key) const {
    if (!facts_) return std::nullopt;
    const auto& all = facts_->sources.objects;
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

std::vector<std::size_t> TEditSession::Selected() const {
    std::vector<std::size_t> objects;
    for (const std::string& key : selection_)
        if (const auto object = ObjectNamed(key)) objects.push_back(*object);
    return objects;
}

std::optional<TObjectNumbers> TEditSession::NumbersOf(std::size_t object) const {
    return ObjectNumbersOf(*facts_, object);
}

bool TEditSession::IsFloor(std::size_t object) const {
    const TObjectSource& source = facts_->sources.objects[object];
    return source.type == TObjectType::Wall && source.wallCount == 1 &&
           facts_->scene.Walls[source.firstWall].Plane == PlaneY;
}

// Where something drawn at the point stands: the author's floor height once typed, else the
// floor under the point on the walker's storey, else where the last drawn thing stood.
double TEditSession::Bottom(PlanSpot at, std::optional<double> eye) const {
    if (typedFloor_) return *typedFloor_;
    const TScene& scene = facts_->scene;
    const double level = eye.value_or(scene.StartPos.y + scene.StandHeight);
    const std::optional<std::size_t> floor = FloorUnder(scene, at.x, at.z, level);
    return floor ? scene.Walls[*floor].P1.y : lastFloor_;
}

// The objects as an undo step names them: the key of one, the count of several.
std::string TEditSession::Named(const std::vector<std::size_t>& objects) const {
    if (objects.size() == 1) return facts_->sources.objects[objects.front()].key;
    return std::to_string(objects.size()) + " objects";
}

std::optional<TDragOutcome> TEditSession::Preview() const {
    if (!drag_ || !drag_->started || !facts_) return std::nullopt;
    return OutcomeOf(*drag_);
}

std::string TEditSession::StatusText() const {
    std::string text;
    for (std::size_t i = 0; i < selection_.size() && i < KeysShown; ++i)
        text += (i == 0 ? "selected: " : " ") + selection_[i];
    if (selection_.size() > KeysShown)
        text += " and " + std::to_string(selection_.size() - KeysShown) + " more";
    if (!file_) return text;
    const TEditHistory& history = file_->History();
    const auto add = [&](const std::string& part) { text += (text.empty() ? "" : "  ·  ") + part; };
    if (!history.UndoName().empty())
        add((history.UndoBlocked() ? "Ctrl+Z cannot undo " : "Ctrl+Z: undo ") + history.UndoName());
    if (!history.RedoName().empty()) add("Ctrl+Y: redo " + history.RedoName());
    return text;
}
