// The plan window of view --plan.
#include "windows/PlanWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "library/PlanEdits.h"
#include "library/PlanGeometry.h"
#include "scene/SceneSchema.h"

namespace {

constexpr double ZoomPerWheelStep = 1.25;

QPointF Position(const QMouseEvent* event) {
    return event->position();
}

// Text wrapped to the width it has and as tall as its lines at that width, however long: the
// status bar, which takes its height from its widgets' least heights, then shows it whole.
class WrappedLine : public QLabel {
  public:
    explicit WrappedLine(QWidget* parent) : QLabel(parent) {
        setWordWrap(true);
        // Any width the window has: a long path in a message must not widen it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QSize minimumSizeHint() const override {
        return {0, std::max(heightForWidth(width()), fontMetrics().lineSpacing())};
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        if (event->size().width() != event->oldSize().width()) updateGeometry();
    }
};

}  // namespace

PlanLayout PlanView::LayoutFor(int width, int height) const {
    PlanLayout layout;
    layout.width = width;
    layout.height = height;
    layout.planWidth = width;
    layout.planHeight = height;
    layout.legendLeft = width;
    layout.frame = {centreX - width / 2.0 / pixelsPerUnit, centreZ - height / 2.0 / pixelsPerUnit,
                    pixelsPerUnit, 0, 0};
    return layout;
}

PlanSpot PlanView::ToScene(const PlanLayout& layout, double pageX, double pageY) const {
    return {layout.frame.minX + pageX / pixelsPerUnit, layout.frame.minZ + pageY / pixelsPerUnit};
}

PlanView FitView(const PlanBounds& bounds, int width, int height) {
    const double spanX = bounds.maxX - bounds.minX, spanZ = bounds.maxZ - bounds.minZ;
    return {(bounds.minX + bounds.maxX) / 2, (bounds.minZ + bounds.maxZ) / 2,
            std::min(std::max(width, 1) / spanX, std::max(height, 1) / spanZ)};
}

PlanView ZoomedAbout(const PlanView& view, int width, int height, double pageX, double pageY,
                     double factor) {
    const PlanSpot fixed = view.ToScene(view.LayoutFor(width, height), pageX, pageY);
    PlanView zoomed = view;
    zoomed.pixelsPerUnit = view.pixelsPerUnit * factor;
    zoomed.centreX = fixed.x - (pageX - width / 2.0) / zoomed.pixelsPerUnit;
    zoomed.centreZ = fixed.z - (pageY - height / 2.0) / zoomed.pixelsPerUnit;
    return zoomed;
}

// ---------------------------------------------------------------------------------------------
// The drawing area: paints and forwards the pointer to the window.

class TPlanWindow::Canvas : public QWidget {
  public:
    explicit Canvas(TPlanWindow& plan) : plan_(plan) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The keys go to the plan, not to a field of an editing tool's bar.
        setFocusPolicy(Qt::StrongFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        plan_.Draw(painter);
    }
    void resizeEvent(QResizeEvent*) override {
        // Until the author zooms or pans, the whole scene fits the window; never under a held
        // press, which would then land elsewhere in the scene than it was pressed (a status
        // line that a selection brings can resize the canvas between press and release).
        if (toolDrags_)
            fitOnRelease_ = !plan_.viewChosen_;
        else if (!plan_.viewChosen_)
            plan_.Fit();
        plan_.Changed();
    }
    void mousePressEvent(QMouseEvent* event) override {
        pressedAt_ = Position(event);
        lastAt_ = Position(event);
        const TPlanTool& tool = plan_.tool;
        toolDrags_ = event->button() == Qt::LeftButton && tool.press &&
                     tool.press(Position(event), event->modifiers());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPointF at = Position(event);
        if (event->buttons() & (Qt::MiddleButton | Qt::RightButton))
            plan_.Pan(at - lastAt_);
        else if ((event->buttons() & Qt::LeftButton) && toolDrags_ && plan_.tool.drag)
            plan_.tool.drag(at, event->modifiers());
        else if ((event->buttons() & Qt::LeftButton) && plan_.doubleClickAt_)
            plan_.DragFromDoubleClick(at);
        lastAt_ = at;
        plan_.Hover(at, !toolDrags_);  // a tip would hide what the tool's drag shows
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const QPointF at = Position(event);
        if (event->button() == Qt::LeftButton && toolDrags_) {
            toolDrags_ = false;
            if (plan_.tool.release) plan_.tool.release(at, event->modifiers());
        }
        const bool still = (at - pressedAt_).manhattanLength() <= ClickSlopPixels;
        if (event->button() == Qt::LeftButton && still && !plan_.doubleClickAt_) plan_.Click(at);
        plan_.doubleClickAt_.reset();
        if (std::exchange(fitOnRelease_, false) && !plan_.viewChosen_) {
            plan_.Fit();
            plan_.Changed();
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) plan_.DoubleClick(Position(event));
    }
    void wheelEvent(QWheelEvent* event) override {
        plan_.Wheel(event->position(), event->angleDelta().y() / 120.0);
    }

  private:
    TPlanWindow& plan_;
    QPointF pressedAt_, lastAt_;
    bool toolDrags_ = false;     // the tool took the left button's press
    bool fitOnRelease_ = false;  // resized under the press: fitted once it is let go
};

// ---------------------------------------------------------------------------------------------

TPlanWindow::TPlanWindow(std::string scenePath, std::ostream& out)
    : scenePath_(std::move(scenePath)), out_(out) {
    setWindowTitle(QString::fromStdString(scenePath_) + QString::fromUtf8(" — plán"));
    canvas_ = new Canvas(*this);
    setCentralWidget(canvas_);
    // The status line: the tool's line, wrapped to the window's width, over the pointer's line.
    auto* lines = new QWidget;
    status_ = new QLabel(lines);
    toolLine_ = new WrappedLine(lines);
    toolLine_->hide();
    auto* layout = new QVBoxLayout(lines);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(toolLine_);
    layout->addWidget(status_);
    statusBar()->addWidget(lines, 1);
    resize(520, 480);
}

void TPlanWindow::ShowScene(const SceneFacts& load, const std::vector<TFinding>& findings) {
    const bool first = scene_ == nullptr;
    scene_ = &load.scene;
    sources_ = &load.sources;
    looks_ = MaterialLooksOf(load);
    // The marks keep check's whole line, FILE:LINE included.
    findings_ = PlanFindingsOf(findings, FindingWording::WithFile);
    floorHeights_.clear();
    for (const TZed& wall : scene_->Walls)
        if (wall.Plane == PlaneY) floorHeights_.push_back(wall.P1.y);
    std::sort(floorHeights_.begin(), floorHeights_.end());
    if (!viewChosen_ && (fitEachLoad || first)) Fit();
    Changed();
}

void TPlanWindow::FollowWalker(const TWalker& walker, double fieldOfView) {
    const auto placeOf = [](const TWalker& w) {
        return std::tuple(w.PosX, w.PosY, w.PosZ, w.UhelY, w.EyeHeight);
    };
    if (walker_ && placeOf(*walker_) == placeOf(walker) && fieldOfView == fieldOfView_) return;
    // Only where he was and where he is now changes, unless he changed storeys: the scene
    // window's frames then pay for a few thousand pixels of the plan, not the whole window.
    const std::optional<QRect> was = walker_ ? std::optional(WalkerReachOnPage()) : std::nullopt;
    const std::size_t floorsBelow = FloorsBelowEye();
    walker_ = walker;
    fieldOfView_ = fieldOfView;
    if (was && cacheValid_ && FloorsBelowEye() == floorsBelow) {
        canvas_->update(QRegion(*was) + WalkerReachOnPage());
    } else {
        canvas_->update();
    }
}

QRect TPlanWindow::WalkerReachOnPage() const {
    const TVertex feet = FeetOf(*walker_);
    const PlanPoint at = Layout().frame.ToPage(feet.x, feet.z);
    return WalkerReach({at.x, at.y}, walker_->UhelY, fieldOfView_);
}

std::size_t TPlanWindow::FloorsBelowEye() const {
    const double eye = FadeLevel();
    return std::size_t(std::upper_bound(floorHeights_.begin(), floorHeights_.end(), eye) -
                       floorHeights_.begin());
}

PlanLayout TPlanWindow::Layout() const {
    return view_.LayoutFor(canvas_->width(), canvas_->height());
}

void TPlanWindow::Fit() {
    if (!scene_) return;
    view_ = FitView(SceneBounds(*scene_), canvas_->width(), canvas_->height());
    viewChosen_ = false;
}

void TPlanWindow::Changed() {
    cacheValid_ = false;
    canvas_->update();
}

void TPlanWindow::Repaint() {
    canvas_->update();
}

QLabel* TPlanWindow::ToolLine() {
    toolLine_->show();
    return toolLine_;
}

PlanSpot TPlanWindow::SceneAt(QPointF at) const {
    return view_.ToScene(Layout(), at.x(), at.y());
}

QPointF TPlanWindow::CanvasAt(double x, double z) const {
    const PlanPoint at = Layout().frame.ToPage(x, z);
    return {at.x, at.y};
}

// The walker's eye, above which floors are faded; none before he is known.
double TPlanWindow::FadeLevel() const {
    if (!walker_) return std::numeric_limits<double>::infinity();
    return FeetOf(*walker_).y + walker_->EyeHeight;
}

void TPlanWindow::DrawCache(QPainter& painter) {
    const PlanLayout layout = Layout();
    Plan plan{*scene_,   looks_,     layout, GridStepFor(layout.frame.pixelsPerUnit),
              findings_, FadeLevel()};
    const PlanSpot low = view_.ToScene(layout, 0, 0);
    const PlanSpot high = view_.ToScene(layout, layout.width, layout.height);
    painter.setFont(PlanFont());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, layout.width, layout.height), PageColour);
    DrawScenePlan(painter, plan, {low.x, high.x, low.z, high.z});
}

// The scene's plan is drawn once per view, scene and storey, and the walker over it each time.
void TPlanWindow::Draw(QPainter& painter) {
    const QSize size = canvas_->size();
    if (!scene_) {
        painter.fillRect(QRect(QPoint(), size), PageColour);
        return;
    }
    const std::size_t floorsBelow = FloorsBelowEye();
    const qreal ratio = canvas_->devicePixelRatioF();
    if (!cacheValid_ || cache_.size() != size * ratio || floorsBelow != cachedFloorsBelow_) {
        cache_ = QPixmap(size * ratio);
        cache_.setDevicePixelRatio(ratio);
        QPainter cachePainter(&cache_);
        DrawCache(cachePainter);
        cacheValid_ = true;
        cachedFloorsBelow_ = floorsBelow;
    }
    painter.drawPixmap(0, 0, cache_);
    if (tool.drawOver) tool.drawOver(painter);
    if (!walker_) return;
    const TVertex feet = FeetOf(*walker_);
    const PlanPoint at = Layout().frame.ToPage(feet.x, feet.z);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawWalker(painter, {at.x, at.y}, walker_->UhelY, fieldOfView_);
}

std::optional<TPlanWindow::Hit> TPlanWindow::HitAt(QPointF at) const {
    if (!scene_) return std::nullopt;
    const PlanLayout layout = Layout();
    for (const std::size_t i : findings_.marked) {
        const FindingMark& mark = findings_.all[i];
        const PlanPoint page = layout.frame.ToPage(mark.at.x, mark.at.z);
        if (std::hypot(page.x - at.x(), page.y - at.y()) <= FindingRadius)
            return Hit{mark.text, {}};
    }
    const PlanSpot scene = view_.ToScene(layout, at.x(), at.y());
    const auto wall = WallUnder(*scene_, scene.x, scene.z,
                                PointingReachPixels / view_.pixelsPerUnit, FadeLevel());
    if (!wall) return std::nullopt;
    return WallHit(*wall);
}

TPlanWindow::Hit TPlanWindow::WallHit(std::size_t wall) const {
    // As check names the object: its line, or none for a key cut short by the listing.
    const TObjectSource& object = sources_->ObjectOf(wall);
    const std::string objects(SceneSchema::Objects);
    const std::string place = FileAndLine({scenePath_, object.line, objects, object.key});
    std::string section = "no material";
    if (const TMaterial* material = scene_->Walls[wall].Material)
        section = "[" + looks_.at(material).section + "]";
    return Hit{QString::fromStdString(object.key + "  " + section + "  " + place),
               place + ": [" + objects + "] " + object.key};
}

void TPlanWindow::Hover(QPointF at, bool tip) {
    const PlanSpot scene = view_.ToScene(Layout(), at.x(), at.y());
    QString text = "x " + Coordinate(std::round(scene.x * 100) / 100) + "   z " +
                   Coordinate(std::round(scene.z * 100) / 100);
    const auto hit = HitAt(at);
    if (hit) text += "     " + hit->tip;
    status_->setText(text);
    if (hit && tip)
        QToolTip::showText(canvas_->mapToGlobal(at.toPoint()), hit->tip, canvas_);
    else
        QToolTip::hideText();
}

void TPlanWindow::Click(QPointF at) {
    const auto hit = HitAt(at);
    if (hit && !hit->click.empty()) out_ << hit->click << std::endl;
}

void TPlanWindow::ClickWall(std::size_t wall) {
    if (!scene_ || wall >= scene_->Walls.size()) return;
    const Hit hit = WallHit(wall);
    status_->setText(hit.tip);
    out_ << hit.click << std::endl;
}

void TPlanWindow::DoubleClick(QPointF at) {
    doubleClickAt_ = at;
    const PlanSpot scene = view_.ToScene(Layout(), at.x(), at.y());
    if (onSendWalker) onSendWalker(scene.x, scene.z);
}

void TPlanWindow::DragFromDoubleClick(QPointF at) {
    const QPointF by = at - *doubleClickAt_;
    if (by.manhattanLength() <= ClickSlopPixels || !onTurnWalker) return;
    // The page's y grows with the scene's z.
    onTurnWalker(YawToward({0, 0}, {by.x(), by.y()}));
}

void TPlanWindow::Wheel(QPointF at, double steps) {
    view_ = ZoomedAbout(view_, canvas_->width(), canvas_->height(), at.x(), at.y(),
                        std::pow(ZoomPerWheelStep, steps));
    viewChosen_ = true;
    Changed();
}

void TPlanWindow::Pan(QPointF by) {
    view_.centreX -= by.x() / view_.pixelsPerUnit;
    view_.centreZ -= by.y() / view_.pixelsPerUnit;
    viewChosen_ = true;
    Changed();
}

void TPlanWindow::keyPressEvent(QKeyEvent* event) {
    if (tool.key && tool.key(*event)) return;
    if (event->key() == Qt::Key_Home) {
        Fit();
        Changed();
    } else if (event->key() == Qt::Key_Escape) {
        if (onEnd) onEnd();
    } else {
        QMainWindow::keyPressEvent(event);
    }
}

void TPlanWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (onEnd) onEnd();
}
