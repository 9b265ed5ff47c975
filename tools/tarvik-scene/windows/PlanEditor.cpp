// The editing on the plan window of `tarvik-scene edit`.
#include "windows/PlanEditor.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <cmath>

#include "library/PlanDrawing.h"
#include "library/PlanGeometry.h"
#include "library/SceneText.h"
#include "windows/PlanWindow.h"

namespace {

constexpr double HandleReachPixels = 7;     // how near the pointer must be to a handle
constexpr double GridDotsApartPixels = 10;  // the grid shows once its steps are this far apart
constexpr double YawStep = 5;               // degrees the start's arrow snaps to
constexpr double DefaultGrid = 0.1;
constexpr std::size_t KeysShown = 6;  // of the selection, in the status line
const QColor SelectionColour(255, 140, 0);
const QColor SelectionFill(255, 140, 0, 50);
const QColor GridDotColour(150, 150, 150);

struct ModeButton {
    TPlanMode mode;
    const char* text;
    const char* tip;
    int key;
};
constexpr ModeButton ModeButtons[] = {
    {TPlanMode::Select, "Select", "Select, move and reshape walls and boxes (S)", Qt::Key_S},
    {TPlanMode::Wall, "Wall", "Drag to draw an upright wall (W)", Qt::Key_W},
    {TPlanMode::Floor, "Floor", "Drag to draw a floor (F)", Qt::Key_F},
    {TPlanMode::Box, "Box", "Drag to draw a box (B)", Qt::Key_B},
};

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
std::optional<TVertex> KeyStep(int key, double grid) {
    switch (key) {
        case Qt::Key_Left:
            return TVertex{-grid, 0, 0};
        case Qt::Key_Right:
            return TVertex{grid, 0, 0};
        case Qt::Key_Up:
            return TVertex{0, 0, -grid};  // up the plan
        case Qt::Key_Down:
            return TVertex{0, 0, grid};
        case Qt::Key_PageUp:
            return TVertex{0, grid, 0};
        case Qt::Key_PageDown:
            return TVertex{0, -grid, 0};
        default:
            return std::nullopt;
    }
}

double Distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QPolygonF Polygon(const TPlanWindow& plan, const std::vector<PlanSpot>& outline) {
    QPolygonF polygon;
    for (const PlanSpot corner : outline) polygon << plan.CanvasAt(corner.x, corner.z);
    return polygon;
}

QIcon Swatch(const QColor& colour) {
    QPixmap swatch(14, 14);
    swatch.fill(colour);
    QPainter painter(&swatch);
    painter.setPen(colour.darker(OutlineDarker));
    painter.drawRect(0, 0, 13, 13);
    return QIcon(swatch);
}

QDoubleSpinBox* NumberField(double lowest, double highest, double value, const char* tip) {
    auto* field = new QDoubleSpinBox;
    field->setRange(lowest, highest);
    field->setDecimals(3);
    field->setSingleStep(0.1);
    field->setValue(value);
    field->setToolTip(tip);
    field->setKeyboardTracking(false);
    // Narrow enough that the three fit a plan beside the scene window on a small screen.
    field->setMaximumWidth(field->fontMetrics().horizontalAdvance("-0000.000") + 28);
    return field;
}

}  // namespace

TPlanEditor::TPlanEditor(TPlanWindow& plan, std::string scenePath, std::ostream& err)
    : plan_(plan), scenePath_(std::move(scenePath)), err_(err) {
    MakeToolBars();
    plan_.fitEachLoad = false;
    plan_.tool = {
        [this](QPointF at, Qt::KeyboardModifiers modifiers) { return Press(at, modifiers); },
        [this](QPointF at, Qt::KeyboardModifiers modifiers) { DragTo(at, modifiers); },
        [this](QPointF at, Qt::KeyboardModifiers modifiers) { Release(at, modifiers); },
        [this](const QKeyEvent& event) { return Key(event); },
        [this](QPainter& painter) { DrawOver(painter); }};
}

TPlanEditor::~TPlanEditor() {
    plan_.tool = {};
}

void TPlanEditor::MakeToolBars() {
    QToolBar* tools = plan_.addToolBar("Editing");
    tools->setMovable(false);
    modes_ = new QActionGroup(tools);
    for (const ModeButton& button : ModeButtons) {
        QAction* action = tools->addAction(button.text);
        action->setToolTip(button.tip);
        action->setCheckable(true);
        action->setChecked(button.mode == mode_);
        modes_->addAction(action);
        QObject::connect(action, &QAction::triggered, &context_,
                         [this, mode = button.mode] { SetMode(mode); });
    }
    tools->addSeparator();
    materials_ = new QComboBox;
    materials_->setFocusPolicy(Qt::NoFocus);  // the arrow keys move the selection
    materials_->setToolTip("The material of what is drawn; choosing one sets the selection's too");
    materials_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    tools->addWidget(materials_);
    QObject::connect(materials_, &QComboBox::activated, &context_,
                     [this](int index) { ChooseMaterial(index); });

    plan_.addToolBarBreak();
    QToolBar* sizes = plan_.addToolBar("Sizes");
    sizes->setMovable(false);
    grid_ = NumberField(0.001, 100, DefaultGrid,
                        "The grid that moves, ends and corners snap to; Ctrl drags freely");
    bottom_ = NumberField(-1e6, 1e6, 0,
                          "The height new walls, floors and boxes stand at: the floor under the "
                          "drag's start until you set it");
    height_ = NumberField(0.001, 1e6, NewWallHeight, "How tall new walls and boxes are");
    for (const auto& [label, field] : {std::pair("Grid ", grid_), std::pair(" Floor ", bottom_),
                                       std::pair(" Height ", height_)}) {
        sizes->addWidget(new QLabel(label));
        sizes->addWidget(field);
        // Return hands the keys back to the plan.
        QObject::connect(field, &QDoubleSpinBox::editingFinished, &context_, [this, field] {
            if (field->hasFocus()) plan_.centralWidget()->setFocus();
        });
    }
    QObject::connect(bottom_, &QDoubleSpinBox::valueChanged, &context_,
                     [this] { bottomSet_ = true; });
    QObject::connect(grid_, &QDoubleSpinBox::valueChanged, &context_, [this] { plan_.Repaint(); });

    status_ = new QLabel;
    plan_.statusBar()->addPermanentWidget(status_);
}

void TPlanEditor::ShowScene(const SceneFacts& load) {
    facts_.emplace(load);
    if (file_)
        file_->Read(load.ini.Text());
    else
        file_.emplace(scenePath_, std::string(load.ini.Text()));
    looks_ = MaterialLooksOf(load);
    // The selection follows its keys; after an addition it is what was added.
    std::vector<std::string> selected;
    for (const TObjectSource& object : load.sources.objects) {
        const bool wanted = keysBeforeAdding_ ? !keysBeforeAdding_->contains(object.key)
                                              : std::find(selection_.begin(), selection_.end(),
                                                          object.key) != selection_.end();
        if (wanted && object.wallCount > 0) selected.push_back(object.key);
    }
    selection_ = selected;
    keysBeforeAdding_.reset();
    drag_.reset();
    FillMaterials();
    ShowSelection();
}

void TPlanEditor::FillMaterials() {
    const QSignalBlocker quiet(materials_);
    materials_->clear();
    for (const TMaterialSource& source : facts_->sources.materials) {
        QColor colour = Qt::white;
        if (source.material) {
            const auto look = looks_.find(&facts_->scene.Materials[*source.material]);
            if (look != looks_.end()) colour = look->second.colour;
        }
        materials_->addItem(Swatch(colour), QString::fromStdString(source.section), source.id);
    }
    int index = materials_->findData(int(material_));
    if (index < 0 && materials_->count() > 0) {
        index = 0;
        material_ = materials_->itemData(0).toInt();
    }
    materials_->setCurrentIndex(index);
}

void TPlanEditor::ChooseMaterial(int index) {
    if (index < 0) return;
    material_ = materials_->itemData(index).toInt();
    if (!selection_.empty()) SetSelectionMaterial(material_);
}

void TPlanEditor::SetMode(TPlanMode mode) {
    mode_ = mode;
    drag_.reset();
    for (QAction* action : modes_->actions())
        action->setChecked(action->text() == ModeButtons[int(mode)].text);
    plan_.Repaint();
}

// ---------------------------------------------------------------------------------------------
// The pointer and the keys.

bool TPlanEditor::Press(QPointF at, Qt::KeyboardModifiers modifiers) {
    if (!facts_) return false;
    const PlanSpot spot = plan_.SceneAt(at);
    drag_ = Drag{};
    drag_->pressedAt = at;
    drag_->pressed = drag_->now = spot;
    drag_->grid = Grid(modifiers);
    if (mode_ != TPlanMode::Select) {
        drag_->kind = DragKind::Draw;
        return true;
    }
    if (PressInSelectMode(spot, at, modifiers)) return true;
    drag_.reset();
    return false;
}

// The start's arrow and dot first, then a selected object's handles, then any object.
bool TPlanEditor::PressInSelectMode(PlanSpot spot, QPointF at, Qt::KeyboardModifiers modifiers) {
    const TScene& scene = facts_->scene;
    const QPointF start = plan_.CanvasAt(scene.StartPos.x, scene.StartPos.z);
    const PlanPoint ahead = YawDirection(scene.StartYaw);
    if (Distance(at, start + QPointF(ahead.x, ahead.y) * StartArrowPixels) <= HandleReachPixels) {
        drag_->kind = DragKind::StartTurn;
        return true;
    }
    if (Distance(at, start) <= StartDotRadius + 2) {
        drag_->kind = DragKind::StartPlace;
        return true;
    }
    for (const std::size_t object : Selected())
        for (const PlanSpot handle : HandlesOf(TypeOf(object), NumbersOf(object)))
            if (Distance(at, plan_.CanvasAt(handle.x, handle.z)) <= HandleReachPixels) {
                drag_->kind = DragKind::Reshape;
                drag_->object = object;
                drag_->handle = handle;
                return true;
            }
    const auto object = ObjectUnder(scene, facts_->sources, spot.x, spot.z,
                                    PointingReachPixels / plan_.PixelsPerUnit(), plan_.FadeLevel());
    const bool adding = modifiers & Qt::ShiftModifier;
    if (!object) {
        if (!adding) selection_.clear();
        ShowSelection();
        return false;
    }
    const std::string& key = facts_->sources.objects[*object].key;
    const auto found = std::find(selection_.begin(), selection_.end(), key);
    const bool wasSelected = found != selection_.end();
    if (adding && wasSelected) {
        selection_.erase(found);
        ShowSelection();
        return false;
    }
    if (adding)
        selection_.push_back(key);
    else if (!wasSelected)
        selection_ = {key};
    else
        drag_->selectAlone = selection_.size() > 1;
    ShowSelection();
    // A floor lies under most drags: it moves only once it was selected before the press.
    if (!wasSelected && IsFloor(*object)) return false;
    drag_->kind = DragKind::Move;
    drag_->object = *object;
    return true;
}

void TPlanEditor::DragTo(QPointF at, Qt::KeyboardModifiers modifiers) {
    if (!drag_) return;
    if (!drag_->started && (at - drag_->pressedAt).manhattanLength() <= ClickSlopPixels) return;
    drag_->started = true;
    drag_->now = plan_.SceneAt(at);
    drag_->grid = Grid(modifiers);
    plan_.Repaint();
}

void TPlanEditor::Release(QPointF at, Qt::KeyboardModifiers modifiers) {
    if (!drag_) return;
    DragTo(at, modifiers);
    const Drag drag = *drag_;
    drag_.reset();
    plan_.Repaint();
    if (drag.started) {
        Commit(OutcomeOf(drag));
    } else if (drag.selectAlone) {
        selection_ = {facts_->sources.objects[drag.object].key};
        ShowSelection();
    }
}

bool TPlanEditor::Key(const QKeyEvent& event) {
    if (!file_) return false;
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool control = modifiers & Qt::ControlModifier;
    const int key = event.key();
    if (key == Qt::Key_Escape && drag_) {
        drag_.reset();
        plan_.Repaint();
    } else if (control &&
               (key == Qt::Key_Y || (key == Qt::Key_Z && modifiers & Qt::ShiftModifier))) {
        Finished(file_->Redo());
    } else if (control && key == Qt::Key_Z) {
        Finished(file_->Undo());
    } else if (control && key == Qt::Key_D) {
        DuplicateSelection();
    } else if (modifiers != Qt::NoModifier) {
        return false;
    } else if (key == Qt::Key_Delete) {
        DeleteSelection();
    } else if (const auto step = KeyStep(key, grid_->value())) {
        MoveSelection(*step);
    } else {
        const auto button = std::find_if(std::begin(ModeButtons), std::end(ModeButtons),
                                         [key](const ModeButton& b) { return b.key == key; });
        if (button == std::end(ModeButtons)) return false;
        SetMode(button->mode);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// What the edits write.

TPlanEditor::DragOutcome TPlanEditor::OutcomeOf(const Drag& drag) const {
    DragOutcome outcome;
    const TScene& scene = facts_->scene;
    const PlanSpot start{scene.StartPos.x, scene.StartPos.z};
    switch (drag.kind) {
        case DragKind::Move: {
            const TVertex by = DragOffset(OutlineOf(TypeOf(drag.object), NumbersOf(drag.object)),
                                          drag.pressed, drag.now, drag.grid);
            for (const std::size_t object : Selected())
                if (const TObjectNumbers numbers = NumbersOf(object); !numbers.empty())
                    outcome.changed.emplace_back(object, Moved(TypeOf(object), numbers, by));
            break;
        }
        case DragKind::Reshape:
            outcome.changed.emplace_back(
                drag.object, Reshaped(TypeOf(drag.object), NumbersOf(drag.object), drag.handle,
                                      Snapped(drag.now, drag.grid)));
            break;
        case DragKind::Draw: {
            const PlanSpot from = Snapped(drag.pressed, drag.grid);
            outcome.added = Drawn(DrawKindOf(mode_), material_, from, Snapped(drag.now, drag.grid),
                                  Bottom(from), height_->value());
            break;
        }
        case DragKind::StartPlace: {
            const TVertex by = DragOffset({start}, drag.pressed, drag.now, drag.grid);
            outcome.start = {scene.StartPos.x + by.x, scene.StartPos.y, scene.StartPos.z + by.z};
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

void TPlanEditor::Commit(const DragOutcome& outcome) {
    if (outcome.added) {
        const TDrawnObject added = *outcome.added;
        if (!bottomSet_) {
            const QSignalBlocker quiet(bottom_);
            bottom_->setValue(added.numbers[ObjectLayout::Corners + 1]);  // where it stands
        }
        Write([&](TSceneEdit& edit) { edit.Add(added.type, added.numbers); }, true);
    } else if (outcome.start) {
        Write([&](TSceneEdit& edit) { edit.SetStart(*outcome.start, outcome.yaw); });
    } else if (!outcome.changed.empty()) {
        Write([&](TSceneEdit& edit) {
            for (const auto& [object, numbers] : outcome.changed) edit.SetNumbers(object, numbers);
        });
    }
}

void TPlanEditor::MoveSelection(const TVertex& by) {
    if (selection_.empty()) return;
    Write([&](TSceneEdit& edit) {
        for (const std::size_t object : Selected())
            if (const TObjectNumbers numbers = NumbersOf(object); !numbers.empty())
                edit.SetNumbers(object, Moved(TypeOf(object), numbers, by));
    });
}

void TPlanEditor::DuplicateSelection() {
    if (selection_.empty()) return;
    const double step = grid_->value();
    Write(
        [&](TSceneEdit& edit) {
            for (const std::size_t object : Selected())
                if (const TObjectNumbers numbers = NumbersOf(object); !numbers.empty())
                    edit.Add(TypeOf(object), Moved(TypeOf(object), numbers, {step, 0, step}));
        },
        true);
}

void TPlanEditor::DeleteSelection() {
    if (selection_.empty()) return;
    Write([&](TSceneEdit& edit) {
        for (const std::size_t object : Selected()) edit.Delete(object);
    });
}

void TPlanEditor::SetSelectionMaterial(double material) {
    Write([&](TSceneEdit& edit) {
        for (const std::size_t object : Selected()) {
            TObjectNumbers numbers = NumbersOf(object);
            if (numbers.empty()) continue;
            numbers[ObjectLayout::Material] = material;
            edit.SetNumbers(object, numbers);
        }
    });
}

void TPlanEditor::Write(const std::function<void(TSceneEdit&)>& steps, bool selectAdded) {
    if (!facts_ || !file_) return;
    TSceneEdit edit(*facts_);
    steps(edit);
    const TEditResult result = file_->Apply(facts_->ini.Text(), edit.Finish());
    if (selectAdded && result.kind == TEditResult::Kind::Written) {
        keysBeforeAdding_.emplace();
        for (const TObjectSource& object : facts_->sources.objects)
            keysBeforeAdding_->insert(object.key);
    }
    Finished(result);
}

// The facts are those of the load before the edit until the reload hands the new ones over.
void TPlanEditor::Finished(const TEditResult& result) {
    if (!result.message.empty()) Tell(result.message);
    const bool load = result.kind == TEditResult::Kind::Written ||
                      result.kind == TEditResult::Kind::ChangedOnDisk;
    if (load && onReload) onReload();
}

// ---------------------------------------------------------------------------------------------

std::vector<std::size_t> TPlanEditor::Selected() const {
    std::vector<std::size_t> objects;
    if (!facts_) return objects;
    const auto& all = facts_->sources.objects;
    for (const std::string& key : selection_) {
        const auto found = std::find_if(
            all.begin(), all.end(), [&](const TObjectSource& object) { return object.key == key; });
        if (found != all.end()) objects.push_back(std::size_t(found - all.begin()));
    }
    return objects;
}

TObjectNumbers TPlanEditor::NumbersOf(std::size_t object) const {
    return ObjectNumbersOf(*facts_, object).value_or(TObjectNumbers{});
}

TObjectType TPlanEditor::TypeOf(std::size_t object) const {
    return facts_->sources.objects[object].type;
}

bool TPlanEditor::IsFloor(std::size_t object) const {
    const TObjectSource& source = facts_->sources.objects[object];
    return source.type == TObjectType::Wall && source.wallCount == 1 &&
           facts_->scene.Walls[source.firstWall].Plane == PlaneY;
}

double TPlanEditor::Grid(Qt::KeyboardModifiers modifiers) const {
    return modifiers & Qt::ControlModifier ? 0 : grid_->value();
}

// Where something drawn at the point stands: the author's floor height once typed, else the
// floor under the point on the walker's storey, else the field's height as it stands.
double TPlanEditor::Bottom(PlanSpot at) const {
    const TScene& scene = facts_->scene;
    if (bottomSet_) return bottom_->value();
    double eye = scene.StartPos.y + scene.StandHeight;
    if (const std::optional<TWalker>& walker = plan_.WalkerShown())
        eye = FeetOf(*walker).y + walker->EyeHeight;
    const std::optional<std::size_t> floor = FloorUnder(scene, at.x, at.z, eye);
    return floor ? scene.Walls[*floor].P1.y : bottom_->value();
}

void TPlanEditor::ShowSelection() {
    std::string text;
    for (std::size_t i = 0; i < selection_.size() && i < KeysShown; ++i)
        text += (i == 0 ? "selected: " : " ") + selection_[i];
    if (selection_.size() > KeysShown)
        text += " and " + std::to_string(selection_.size() - KeysShown) + " more";
    status_->setText(QString::fromStdString(text));
    plan_.Repaint();
}

void TPlanEditor::Tell(const std::string& message) {
    status_->setText(QString::fromStdString(message));
    err_ << "tarvik-scene: " << message << std::endl;
}

// ---------------------------------------------------------------------------------------------
// The layer over the plan: the snapping grid, the selection with its handles, a drag's outcome.

void TPlanEditor::DrawOver(QPainter& painter) {
    if (!facts_) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double step = grid_->value();
    if (step * plan_.PixelsPerUnit() >= GridDotsApartPixels) {
        const QSize size = plan_.centralWidget()->size();
        const PlanSpot low = plan_.SceneAt({0, 0});
        const PlanSpot high = plan_.SceneAt(QPointF(size.width(), size.height()));
        QVector<QPointF> dots;
        for (double i = std::ceil(low.x / step); i * step <= high.x; ++i)
            for (double j = std::ceil(low.z / step); j * step <= high.z; ++j)
                dots << plan_.CanvasAt(i * step, j * step);
        painter.setPen(QPen(GridDotColour, 2));
        painter.drawPoints(dots);
    }
    painter.setPen(QPen(SelectionColour, 3));
    painter.setBrush(SelectionFill);
    const std::vector<std::size_t> selected = Selected();
    for (const std::size_t object : selected)
        painter.drawPolygon(Polygon(plan_, OutlineOf(TypeOf(object), NumbersOf(object))));
    if (mode_ == TPlanMode::Select) {
        painter.setPen(QPen(SelectionColour, 1.5));
        painter.setBrush(Qt::white);
        for (const std::size_t object : selected)
            for (const PlanSpot handle : HandlesOf(TypeOf(object), NumbersOf(object)))
                painter.drawRect(
                    QRectF(plan_.CanvasAt(handle.x, handle.z) - QPointF(4, 4), QSizeF(8, 8)));
    }
    if (drag_ && drag_->started) {
        const DragOutcome outcome = OutcomeOf(*drag_);
        painter.setPen(QPen(SelectionColour, 2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        for (const auto& [object, numbers] : outcome.changed)
            painter.drawPolygon(Polygon(plan_, OutlineOf(TypeOf(object), numbers)));
        if (outcome.added)
            painter.drawPolygon(
                Polygon(plan_, OutlineOf(outcome.added->type, outcome.added->numbers)));
        if (outcome.start)
            DrawStartMark(painter, plan_.CanvasAt(outcome.start->x, outcome.start->z), outcome.yaw);
    }
    painter.restore();
}
