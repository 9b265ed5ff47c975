// The editing on the plan window of `tarvik-scene edit`.
#include "windows/PlanEditor.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "library/PlanDrawing.h"
#include "library/PlanGeometry.h"
#include "library/SceneText.h"
#include "windows/Inspector.h"
#include "windows/NumberField.h"
#include "windows/PlanWindow.h"

namespace {

// Turns the pointer, keys and tool bars of the plan window into calls on the editing session, and
// shows what the session answers. Most edits end in Handle, which takes the session's reply: it
// asks for a load after a write, passes a drag on to the scene window, refreshes the bars and the
// inspector, and forwards requests to show the scene or to end. A load waits for the event loop,
// but an edit that comes sooner makes it first through LoadIfAsked. DrawOver paints the session's
// state over the plan, and ShowScene hands each new load to the session.
constexpr double GridDotsApartPixels = 10;  // the grid shows once its steps are this far apart
const QColor SelectionColour(255, 140, 0);
const QColor SelectionFill(255, 140, 0, 50);
const QColor GridDotColour(150, 150, 150);
const QColor SnapColour(0, 120, 215);

struct ModeButton {
    TPlanMode mode;
    const char* text;
    const char* tip;
};
// Kept in the order of TPlanMode's values: ShowState uses the session's mode as the index into
// this table. The texts must differ, since it tells the buttons apart by them.
constexpr ModeButton ModeButtons[] = {
    {TPlanMode::Select, "Select", "Select, move and reshape walls and boxes (S)"},
    {TPlanMode::Wall, "Wall", "Drag to draw an upright wall (W)"},
    {TPlanMode::Floor, "Floor", "Drag to draw a floor (F)"},
    {TPlanMode::Box, "Box", "Drag to draw a box (B)"},
};

// The keys the session knows, as Qt names them.
constexpr std::pair<int, TEditKey> EditKeys[] = {
    {Qt::Key_Escape, TEditKey::Escape},
    {Qt::Key_Delete, TEditKey::Delete},
    {Qt::Key_Left, TEditKey::Left},
    {Qt::Key_Right, TEditKey::Right},
    {Qt::Key_Up, TEditKey::Up},
    {Qt::Key_Down, TEditKey::Down},
    {Qt::Key_PageUp, TEditKey::PageUp},
    {Qt::Key_PageDown, TEditKey::PageDown},
    {Qt::Key_A, TEditKey::A},
    {Qt::Key_B, TEditKey::B},
    {Qt::Key_D, TEditKey::D},
    {Qt::Key_F, TEditKey::F},
    {Qt::Key_Q, TEditKey::Q},
    {Qt::Key_S, TEditKey::S},
    {Qt::Key_V, TEditKey::V},
    {Qt::Key_W, TEditKey::W},
    {Qt::Key_Y, TEditKey::Y},
    {Qt::Key_Z, TEditKey::Z},
    {Qt::Key_Return, TEditKey::Enter},
    {Qt::Key_Enter, TEditKey::Enter},
    {Qt::Key_Backspace, TEditKey::Backspace},
};

// A key the table lacks is not dropped here: it goes to the session as Other, along with the text
// it typed.
TEditKey EditKeyOf(int key) {
    for (const auto& [qtKey, editKey] : EditKeys)
        if (qtKey == key) return editKey;
    return TEditKey::Other;
}

// The steady clock counts from an arbitrary moment, so only the difference of two readings means
// anything; setting the system's time does not disturb it.
double SecondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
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
    // A one-pixel pen draws a rectangle one pixel wider and taller than its size, so 13 puts the
    // outline on pixels 0 to 13, the edge of the 14-pixel swatch.
    painter.drawRect(0, 0, 13, 13);
    return QIcon(swatch);
}

// The field is made without a parent; the tool bar it is added to takes it over. Range and
// decimals are set before the value, because a new spin box stops at 99.99 and keeps two decimals:
// a height of 250 would be cut to 99.99.
QDoubleSpinBox* NumberField(double lowest, double highest, double value, const char* tip) {
    auto* field = new TNumberField;
    field->setRange(lowest, highest);
    field->setDecimals(3);
    field->setSingleStep(0.1);
    field->setValue(value);
    field->setToolTip(tip);
    // The value is reported when the typing is finished, not at each digit: 12.5 does not pass
    // through 1 and 12 on its way to the session.
    field->setKeyboardTracking(false);
    // Narrow enough that the three fit a plan beside the scene window on a small screen.
    field->setMaximumWidth(field->fontMetrics().horizontalAdvance("-0000.000") + 28);
    return field;
}

// The tool bars in rows as wide as the window: each bar stays on the row before it unless part of
// it would hide behind the row's extension button there. Every field then shows at any width the
// plan takes, on as few rows as that width allows.
class ToolBarRows : public QObject {
  public:
    ToolBarRows(QMainWindow& window, std::vector<QToolBar*> bars)
        : QObject(&window), window_(window), bars_(std::move(bars)) {
        Flow();
        window_.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // A bar's width changes with its contents (the materials' names) too.
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) Flow();
        // False lets the window handle the event as well; the rows are only adjusted on the way.
        return false;
    }

  private:
    // Adds up the bars' preferred widths and starts a new row where the next bar would pass the
    // window's width. With bars of 200, 250 and 150 in a window 500 wide, the first two fill 450,
    // the third would make 600, so it breaks and its row starts at 150; the minimum width becomes
    // 250.
    void Flow() {
        // The window as narrow as its widest bar, whatever rows it has now: a row of several
        // bars would otherwise keep it from taking the width it is placed at.
        int widest = 0;
        for (const QToolBar* bar : bars_) widest = std::max(widest, bar->sizeHint().width());
        // Set only when it differs, as are the breaks below: each change asks for a new layout,
        // whose event leads back here, and the comparisons are what let that come to rest.
        if (window_.minimumWidth() != widest) window_.setMinimumWidth(widest);
        int row = 0;
        for (QToolBar* bar : bars_) {
            const int width = bar->sizeHint().width();
            const bool breaks = bar != bars_.front() && row + width > window_.width();
            row = breaks ? width : row + width;
            // The first bar has no row before it to stay on, so its break is left alone.
            if (bar == bars_.front() || window_.toolBarBreak(bar) == breaks) continue;
            if (breaks)
                window_.insertToolBarBreak(bar);
            else
                window_.removeToolBarBreak(bar);
        }
    }

    QMainWindow& window_;
    // In the order they were added to the window, which Flow relies on when it adds up a row.
    std::vector<QToolBar*> bars_;
};

// The line wraps a long message (a path, the system's reason) whole; its tooltip holds it too.
void ShowStatus(QLabel& label, const std::string& text) {
    label.setText(QString::fromStdString(text));
    label.setToolTip(label.text());
}

}  // namespace

TPlanEditor::TPlanEditor(TPlanWindow& plan, std::string scenePath, std::ostream& err)
    : plan_(plan), err_(err), session_(std::move(scenePath)) {
    MakeToolBars();
    plan_.fitEachLoad = false;
    plan_.tool = {
        [this](QPointF at, Qt::KeyboardModifiers modifiers) { return Press(at, modifiers); },
        [this](QPointF at, Qt::KeyboardModifiers modifiers) { DragTo(at, modifiers); },
        [this](QPointF at, Qt::KeyboardModifiers modifiers) { Release(at, modifiers); },
        [this](const QKeyEvent& event) { return Key(event); },
        [this](QPainter& painter) { DrawOver(painter); }};
}

// The plan outlives the editor, and its callbacks hold a pointer to this object, so they are
// cleared here. The signal connections need no such step, being tied to context_ and ending with
// it.
TPlanEditor::~TPlanEditor() {
    plan_.tool = {};
}

// The fields get their first values from the session before their signals are connected, so
// filling them does not come back to the session as if the user had typed.
void TPlanEditor::MakeToolBars() {
    // One bar for each group, so that the rows can break between any two.
    std::vector<QToolBar*> bars;
    const auto addBar = [&](const char* title) {
        QToolBar* bar = plan_.addToolBar(title);
        bar->setMovable(false);
        bars.push_back(bar);
        return bar;
    };
    QToolBar* tools = addBar("Modes");
    // An action group is exclusive by default, so checking one mode unchecks the one before.
    modes_ = new QActionGroup(tools);
    for (const ModeButton& button : ModeButtons) {
        QAction* action = tools->addAction(button.text);
        action->setToolTip(button.tip);
        action->setCheckable(true);
        action->setChecked(button.mode == session_.Mode());
        modes_->addAction(action);
        // Triggered comes from the user's choice and not from setChecked, so ShowState can check
        // the buttons without setting the mode again.
        QObject::connect(action, &QAction::triggered, &context_,
                         [this, mode = button.mode] { SetMode(mode); });
    }
    materials_ = new QComboBox;
    materials_->setFocusPolicy(Qt::NoFocus);  // the arrow keys move the selection
    materials_->setToolTip("The material of what is drawn; choosing one sets the selection's too");
    materials_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    addBar("Material")->addWidget(materials_);
    // Activated is sent when the user picks an item, not when the code changes the index;
    // refilling the list or showing the selection's material therefore edits nothing.
    QObject::connect(materials_, &QComboBox::activated, &context_, [this](int index) {
        LoadIfAsked();
        if (index >= 0) Handle(session_.ChooseMaterial(materials_->itemData(index).toInt()));
    });
    QAction* scene = addBar("Scene window")->addAction("Scene window");
    scene->setToolTip("Show the scene window again once Esc has closed it (V)");
    QObject::connect(scene, &QAction::triggered, &context_, [this] {
        if (onShowScene) onShowScene();
    });

    // Two rows until the plan has its width (ToolBarRows).
    plan_.addToolBarBreak();
    grid_ = NumberField(0.001, 100, session_.Grid(),
                        "The grid that moves, ends and corners snap to; Ctrl drags freely");
    bottom_ = NumberField(-1e6, 1e6, session_.FloorShown(),
                          "The height new walls, floors and boxes stand at: the floor under the "
                          "drag's start until you set it");
    height_ = NumberField(0.001, 1e6, session_.Height(), "How tall new walls and boxes are");
    floorAuto_ = new QAction("auto", &context_);
    floorAuto_->setCheckable(true);
    floorAuto_->setToolTip(
        "New walls, floors and boxes stand on the floor under the drag's start; "
        "a typed Floor turns this off");
    for (const auto& [title, field] :
         {std::pair("Grid", grid_), std::pair("Floor", bottom_), std::pair("Height", height_)}) {
        QToolBar* bar = addBar(title);
        bar->addWidget(new QLabel(QString(title) + " "));
        bar->addWidget(field);
        if (field == bottom_) bar->addAction(floorAuto_);
        // Return hands the keys back to the plan.
        QObject::connect(field, &QDoubleSpinBox::editingFinished, &context_, [this, field] {
            // The signal comes on Return and also when the field loses the focus. In the second
            // case the focus already belongs elsewhere, and taking it to the plan would pull it
            // from the field just clicked.
            if (field->hasFocus()) plan_.centralWidget()->setFocus();
        });
    }
    // Comes after the last addBar, since the list of bars is handed over here and a later bar
    // would not take part in the rows.
    new ToolBarRows(plan_, std::move(bars));  // the plan's child
    QObject::connect(grid_, &QDoubleSpinBox::valueChanged, &context_, [this](double grid) {
        session_.SetGrid(grid);
        plan_.Repaint();
    });
    QObject::connect(bottom_, &QDoubleSpinBox::valueChanged, &context_, [this](double floor) {
        // ShowState blocks this signal while it shows the automatic floor, so a value that arrives
        // here was entered by the user and replaces the automatic one.
        session_.SetFloor(floor);
        ShowState();
    });
    // Unchecked, the floor shown is kept as though typed.
    QObject::connect(floorAuto_, &QAction::triggered, &context_, [this](bool automatic) {
        session_.SetFloor(automatic ? std::nullopt : std::optional(bottom_->value()));
        ShowState();
    });
    QObject::connect(height_, &QDoubleSpinBox::valueChanged, &context_,
                     [this](double height) { session_.SetHeight(height); });

    status_ = plan_.ToolLine();

    // Below the plan, where a wall's four corners take the least of its width.
    inspector_ = new TInspector(&plan_);
    plan_.addDockWidget(Qt::BottomDockWidgetArea, inspector_);
    inspector_->onField = [this](std::size_t field, double value) {
        LoadIfAsked();
        Handle(session_.SetField(field, value));
    };
    inspector_->onReturn = [this] { plan_.centralWidget()->setFocus(); };
}

void TPlanEditor::ShowScene(const SceneFacts& load) {
    // The session comes first because FillMaterials reads the facts and the current material from
    // it. The looks must be renewed before the swatches are painted, and ShowState needs the
    // filled list to find the selection's material in it.
    session_.ShowScene(load);
    looks_ = MaterialLooksOf(load);
    FillMaterials();
    ShowState();
}

// A load asked for and not made yet waits: the wall is one of the scene still shown.
void TPlanEditor::SelectWall(std::size_t wall) {
    const SceneFacts* facts = session_.Facts();
    // Without a scene, or with an index past its walls, the click selects nothing. Otherwise the
    // wall's number is turned into that of the object it was made from, since the session selects
    // objects.
    if (!facts || wall >= facts->sources.walls.size()) return;
    session_.SelectObject(facts->sources.walls[wall].object);
    ShowState();
}

void TPlanEditor::FillMaterials() {
    const SceneFacts& facts = *session_.Facts();
    const QSignalBlocker quiet(materials_);
    materials_->clear();
    for (const TMaterialSource& source : facts.sources.materials) {
        // Stays white for a section that has no material in the scene, or whose material has no
        // look.
        QColor colour = Qt::white;
        if (source.material) {
            // The looks are found by the material's address within the scene, so looks_ and the
            // session's facts have to come from the same load.
            const auto look = looks_.find(&facts.scene.Materials[*source.material]);
            if (look != looks_.end()) colour = look->second.colour;
        }
        // The id travels with the item as its data; choosing and finding a material go by it, not
        // by the place in the list.
        materials_->addItem(Swatch(colour), QString::fromStdString(source.section), source.id);
    }
    materials_->setCurrentIndex(materials_->findData(int(session_.Material())));
}

void TPlanEditor::SetMode(TPlanMode mode) {
    session_.SetMode(mode);
    ShowState();
}

// ---------------------------------------------------------------------------------------------
// The pointer and the keys.

TPlanPointer TPlanEditor::Pointer(QPointF at, Qt::KeyboardModifiers modifiers) const {
    TPlanPointer pointer;
    pointer.at = plan_.SceneAt(at);
    pointer.shift = modifiers & Qt::ShiftModifier;
    pointer.control = modifiers & Qt::ControlModifier;
    pointer.pixelsPerUnit = plan_.PixelsPerUnit();
    // The eye's height is that of the feet plus the walker's own: feet at 3 and an EyeHeight of
    // 1.7 give 4.7. With no walker shown, the field keeps its default.
    if (const std::optional<TWalker>& walker = plan_.WalkerShown())
        pointer.eye = FeetOf(*walker).y + walker->EyeHeight;
    return pointer;
}

bool TPlanEditor::Press(QPointF at, Qt::KeyboardModifiers modifiers) {
    // A write still waiting to be loaded is loaded first, so the press meets the objects as last
    // written. DragTo, Release and Key do the same.
    LoadIfAsked();
    // Kept in the canvas's pixels, for DrawReadout to place its box by.
    pointerAt_ = at;
    return Handle(session_.Press(Pointer(at, modifiers)));
}

void TPlanEditor::DragTo(QPointF at, Qt::KeyboardModifiers modifiers) {
    LoadIfAsked();
    pointerAt_ = at;
    Handle(session_.DragTo(Pointer(at, modifiers)));
}

void TPlanEditor::Release(QPointF at, Qt::KeyboardModifiers modifiers) {
    LoadIfAsked();
    Handle(session_.Release(Pointer(at, modifiers)));
}

bool TPlanEditor::Key(const QKeyEvent& event) {
    LoadIfAsked();
    // Qt marks keys of the number pad, and on macOS the arrows too, with this modifier; left in,
    // it would make the check below refuse them.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    TKeyPress press;
    press.key = EditKeyOf(event.key());
    press.shift = modifiers & Qt::ShiftModifier;
    press.control = modifiers & Qt::ControlModifier;
    press.time = SecondsNow();
    press.text = event.text().toStdString();
    // With Alt, Meta or another modifier held, the key is reported as not taken and the session
    // never sees it.
    if (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) return false;
    return Handle(session_.Key(press));
}

bool TPlanEditor::Handle(const TSessionReply& reply) {
    // Renewed even when a load is already asked for: two writes before the timer fires make one
    // load, with what the later one read back.
    if (reply.reload) readBack_ = reply.readBack;
    if (reply.reload && !loadAsked_) {
        // Loaded once this event is handled: the edit that wrote still holds the load it was
        // made on until it returns.
        loadAsked_ = true;
        QTimer::singleShot(0, &context_, [this] { LoadIfAsked(); });
    }
    ShowDrag(reply.reload);
    ShowState();
    // Told after ShowState, which writes the session's own status on the same line and would wipe
    // the message out.
    if (!reply.message.empty()) Tell(reply.message);
    if (reply.showScene && onShowScene) onShowScene();
    if (reply.end && onEnd) onEnd();
    return reply.taken;
}

void TPlanEditor::LoadIfAsked() {
    if (!loadAsked_) return;
    // Cleared before the load. When input has made the load early, the timer is still due, and it
    // then finds nothing left to do.
    loadAsked_ = false;
    if (onReload) onReload(std::move(readBack_));
    readBack_.reset();
}

// Passes the dragged objects' texts on only when they differ from those last shown. When a drag
// ends without a write, the list turns empty and is sent once, so the scene window drops the drag.
// After a write it is recorded but not sent, since the load that follows brings the objects' new
// state.
void TPlanEditor::ShowDrag(bool written) {
    const std::optional<TDragOutcome> outcome = session_.Preview();
    std::vector<TObjectText> texts;
    if (outcome && session_.Facts()) texts = DragTextsOf(*session_.Facts(), *outcome);
    if (texts == dragShown_) return;
    dragShown_ = std::move(texts);
    if (!written && onDragShown) onDragShown(dragShown_);
}

void TPlanEditor::ShowState() {
    for (QAction* action : modes_->actions())
        action->setChecked(action->text() == ModeButtons[int(session_.Mode())].text);
    floorAuto_->setChecked(!session_.FloorTyped());
    if (!session_.FloorTyped()) {
        // Unblocked, showing the automatic floor would run the handler of valueChanged, which sets
        // it in the session as a typed one and ends the automatic choice.
        const QSignalBlocker quiet(bottom_);
        bottom_->setValue(session_.FloorShown());
    }
    // When the selection gives no material, the box keeps the one it shows.
    if (const std::optional<double> material = session_.SelectionMaterial()) {
        const QSignalBlocker quiet(materials_);
        materials_->setCurrentIndex(materials_->findData(int(*material)));
    }
    ShowStatus(*status_, session_.StatusText());
    inspector_->Show(session_.Inspection());
    plan_.Repaint();
}

// The line in the window lasts until the next ShowState; the copy on the error stream stays, and
// is flushed at once.
void TPlanEditor::Tell(const std::string& message) {
    ShowStatus(*status_, message);
    err_ << "tarvik-scene: " << message << std::endl;
}

// ---------------------------------------------------------------------------------------------
// The layer over the plan: the snapping grid, the selection with its handles, a drag's outcome.

void TPlanEditor::DrawOver(QPainter& painter) {
    if (!session_.Facts()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The grid is kept in the session's units and drawn in the scene's. The step is made positive
    // because the loops below count upwards by it.
    const double step = std::abs(session_.Units().ToScene(session_.Grid()));
    // A step of 0.1 at 40 pixels to the unit is 4 pixels, too dense to draw; at 100 pixels it
    // reaches 10 and the dots appear.
    if (step * plan_.PixelsPerUnit() >= GridDotsApartPixels) {
        const QSize size = plan_.centralWidget()->size();
        const PlanSpot low = plan_.SceneAt({0, 0});
        const PlanSpot high = plan_.SceneAt(QPointF(size.width(), size.height()));
        QVector<QPointF> dots;
        // Starts at the first multiple of the step inside the view: from 0.37 with a step of 0.25,
        // the count begins at 2 and the dot at 0.5. Counting steps rather than adding them up
        // keeps rounding errors from piling up across the canvas.
        for (double i = std::ceil(low.x / step); i * step <= high.x; ++i)
            for (double j = std::ceil(low.z / step); j * step <= high.z; ++j)
                dots << plan_.CanvasAt(i * step, j * step);
        painter.setPen(QPen(GridDotColour, 2));
        painter.drawPoints(dots);
    }
    painter.setPen(QPen(SelectionColour, 3));
    painter.setBrush(SelectionFill);
    std::vector<TObjectNumbers> shapes;
    // An object the session has no numbers for is left out, and so gets neither outline nor
    // handles.
    for (const std::size_t object : session_.Selected())
        if (std::optional<TObjectNumbers> numbers = session_.NumbersOf(object))
            shapes.push_back(std::move(*numbers));
    for (const TObjectNumbers& shape : shapes)
        painter.drawPolygon(Polygon(plan_, OutlineOf(shape)));
    if (session_.Mode() == TPlanMode::Select) {
        painter.setPen(QPen(SelectionColour, 1.5));
        painter.setBrush(Qt::white);
        // A pass of its own, after all the outlines, so that no shape's fill covers another's
        // handles. The squares are 8 canvas pixels wide at whatever scale the plan has.
        for (const TObjectNumbers& shape : shapes)
            for (const PlanSpot handle : HandlesOf(shape))
                painter.drawRect(
                    QRectF(plan_.CanvasAt(handle.x, handle.z) - QPointF(4, 4), QSizeF(8, 8)));
    }
    if (const std::optional<TDragOutcome> outcome = session_.Preview()) {
        painter.setPen(QPen(SelectionColour, 2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        for (const auto& [object, numbers] : outcome->changed)
            painter.drawPolygon(Polygon(plan_, OutlineOf(numbers)));
        if (outcome->added) painter.drawPolygon(Polygon(plan_, OutlineOf(*outcome->added)));
        if (outcome->start)
            DrawStartMark(painter, plan_.CanvasAt(outcome->start->x, outcome->start->z),
                          outcome->yaw);
    }
    if (const auto frame = session_.SelectionFrame()) {
        painter.setPen(QPen(SelectionColour, 1, Qt::DashLine));
        painter.setBrush(SelectionFill);
        painter.drawRect(QRectF(plan_.CanvasAt(frame->first.x, frame->first.z),
                                plan_.CanvasAt(frame->second.x, frame->second.z)));
    }
    if (const std::optional<TSnap> snap = session_.SnapMark()) DrawSnapMark(painter, *snap);
    // Painted last, so that no outline or mark hides the figures.
    DrawReadout(painter);
    painter.restore();
}

// An end snapped to is ringed, a line's point crossed, a point held to an axis marked by a
// diamond: the author sees what the point holds to before he lets go.
void TPlanEditor::DrawSnapMark(QPainter& painter, const TSnap& snap) const {
    const QPointF at = plan_.CanvasAt(snap.at.x, snap.at.z);
    painter.setPen(QPen(SnapColour, 2));
    painter.setBrush(Qt::NoBrush);
    switch (snap.kind) {
        case TSnapKind::End:
            painter.drawEllipse(at, 6, 6);
            break;
        case TSnapKind::Line:
            painter.drawLine(at + QPointF(-5, -5), at + QPointF(5, 5));
            painter.drawLine(at + QPointF(-5, 5), at + QPointF(5, -5));
            break;
        case TSnapKind::Axis:
            painter.drawPolygon(QPolygonF{at + QPointF(0, -6), at + QPointF(6, 0),
                                          at + QPointF(0, 6), at + QPointF(-6, 0)});
            break;
        // A snap of another kind gets no mark.
        default:
            break;
    }
}

// The drag's length and angle, sides or distance, by the pointer.
void TPlanEditor::DrawReadout(QPainter& painter) const {
    const QString readout = QString::fromStdString(session_.Readout());
    if (readout.isEmpty()) return;
    const QPointF pointer = pointerAt_;
    QRectF box = painter.fontMetrics().boundingRect(readout).adjusted(-4, -2, 4, 2);
    box.moveTopLeft(pointer + QPointF(16, 16));
    const QRectF room = plan_.centralWidget()->rect();
    // Near the right edge the box moves to the pointer's other side. On a canvas 520 wide with the
    // pointer at 480, a box 60 wide would end at 556, so its right side goes to 472. The bottom
    // edge is treated likewise, on its own, so in the corner both moves apply.
    if (box.right() > room.right()) box.moveRight(pointer.x() - 8);
    if (box.bottom() > room.bottom()) box.moveBottom(pointer.y() - 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 225, 230));
    painter.drawRect(box);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter, readout);
}
