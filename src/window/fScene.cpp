// The scene window: opening a scene, the frame cycle, the overlay and the window's handlers.
#include "window/fScene.h"

#include <GL/gl.h>

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QScreen>
#include <QWidget>
#include <set>
#include <unordered_map>

#include "platform/Cursor.h"
#include "platform/Errors.h"
#include "platform/GLBinding.h"
#include "platform/Ini.h"
#include "platform/KeyCodes.h"
#include "platform/Paths.h"
#include "scene/SceneDrawing.h"
#include "scene/ScenePicking.h"
#include "scene/SceneReader.h"
#include "scene/uScena.h"
#include "window/GLBackend.h"
#include "window/SceneOpening.h"
#include "window/fPracuji.h"

namespace {

// FallStep outlives a walk (the program starts with 0; a new scene does not reset it): each
// window's walker takes it over from the last one, which hands it back when it goes.
double CarriedFallStep = 0;

// The modal result of a form closed by its close command.
constexpr int ModalResultCancel = 2;

// The text's lines, each without its line break, for the overlay to draw one by one.
std::vector<std::string> LinesWithoutBreaks(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

TfrmScena::TfrmScena(QWidget* owner, const TSceneSettings& settings) : settings_(settings) {
    walker_.FallStep = CarriedFallStep;
    setTitle(QStringLiteral("This program uses your OpenGL"));
    setFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(632, 446);
    if (owner != nullptr && owner->window()->windowHandle() != nullptr)
        setTransientParent(owner->window()->windowHandle());
    // A precise single-shot timer, restarted after every frame for the time left until the
    // next one is due (see TFramePacer).
    tmCasovac.setTimerType(Qt::PreciseTimer);
    tmCasovac.setSingleShot(true);
    QObject::connect(&tmCasovac, &QTimer::timeout, [this] { tmCasovacTimer(); });
}

TfrmScena::~TfrmScena() {
    tmCasovac.stop();
    // A window dropped without its walk having closed it still gives the cursor back.
    RestoreCursor();
    glContext_.reset();
    CarriedFallStep = walker_.FallStep;
}

int TfrmScena::OpenScene(const std::string& fileName) {
    PrepareScene(fileName);
    return ShowModal();
}

void TfrmScena::PrepareScene(const std::string& fileName) {
    try {
        splash_ = std::make_unique<TfrmPracuji>(nullptr);
        splash_->ShowNow();

        params_ = WalkerParamsFrom(settings_);

        SizeAndCentre(settings_.WindowWidth(), settings_.WindowHeight());
        walker_.KeyFlags = 0;
        if (!sharePointer_) {
            HideCursor();
            PlaceCursorHome();
        }
        mouse_.Recentre = true;

        glContext_ = CreateSceneContext(*this, ScenePixelFormat());
        // As on any platform, a context that cannot be made is not an error: the frames then
        // draw nothing but the overlay.
        const TCurrentContext current(glContext_.get(), *this);
        if (current) {
            sources_ =
                OpenSceneInContext(Scene, fileName, DevicePixels(*this), textures_, observer_)
                    .sources;
        } else {
            sources_ = LoadSceneWithTextures(Scene, fileName, textures_, observer_).sources;
        }
        walker_ = WalkerAtStart(Scene, walker_.FallStep);
        if (current) DrawUnseenFrame(walker_, Scene);
        splash_.reset();
    } catch (...) {
        // The caller destroys the window, and with it the context.
        splash_.reset();
        RestoreCursor();
        throw;
    }
}

int TfrmScena::ShowModal() {
    setModality(sharePointer_ ? Qt::NonModal : Qt::ApplicationModal);
    // Qt's own flag for a window the window manager should not activate as it maps it: the
    // window shown last would otherwise take the activation from the one the caller chose.
    if (sharePointer_) setProperty("_q_showWithoutActivating", true);
    show();
    if (!sharePointer_) {
        requestActivate();
        // The hidden cursor may stray past the window's edges before it is recentred (the keep
        // box reaches 100 pixels around its centre); the grab keeps its moves coming to the
        // walk.
        setMouseGrabEnabled(true);
    }
    QEventLoop run;
    modalRun_ = &run;
    pacer_.Start();
    tmCasovac.start(0);
    run.exec();
    modalRun_ = nullptr;
    return ModalResultCancel;
}

TReloadOutcome TfrmScena::ReloadScene(const std::string& fileName,
                                      std::shared_ptr<const TSceneRead> read) {
    QElapsedTimer clock;
    clock.start();
    const TCurrentContext current(glContext_.get(), *this);
    if (read && !FileHolds(fileName, read->ini->Text())) read.reset();
    if (read && read->changedObjects && current) {
        if (std::optional<TReloadOutcome> outcome = ReloadChangedObjects(*read)) {
            outcome->loadMs = double(clock.nsecsElapsed()) / 1e6;
            return *outcome;
        }
    }
    TReloadOutcome outcome;
    TScene fresh;
    TSceneLoadResult loaded;
    try {
        if (!FileExists(fileName)) throw AppError(fileName + ": no such file");
        loaded = read ? LoadSceneWithTextures(fresh, fileName, read->ini, textures_, observer_)
                      : LoadSceneWithTextures(fresh, fileName, textures_, observer_);
    } catch (const std::exception& failure) {
        // The fresh scene has no display lists yet, and its textures are either this load's,
        // which go, or the scene on screen's, which stay.
        textures_.Drop();
        outcome.error = failure.what();
        if (const auto* loadError = dynamic_cast<const SceneLoadError*>(&failure))
            outcome.loadFailure = *loadError;
        ShowLoadProblem(*outcome.error);
        return outcome;
    }
    DeleteDisplayLists(Scene);
    textures_.Keep();
    CarryWalkerOver(walker_, Scene, fresh);
    Scene = std::move(fresh);  // the records keep their addresses: walls still find materials
    sources_ = std::move(loaded.sources);
    loadedWalls_.clear();
    if (current) CompileScene(Scene);
    loadProblem_.clear();
    outcome.loadMs = double(clock.nsecsElapsed()) / 1e6;
    outcome.materials = Scene.Materials.size();
    outcome.walls = Scene.Walls.size();
    outcome.texturesDecoded = loaded.texturesDecoded;
    outcome.files = sources_.Files();
    return outcome;
}

namespace {

bool SameWall(const TZed& a, const TZed& b) {
    return a.P1 == b.P1 && a.P2 == b.P2 && a.P3 == b.P3 && a.P4 == b.P4 &&
           a.Material == b.Material && a.Plane == b.Plane && a.Name == b.Name;
}

// The walls of the read scene with their materials those of the scene on screen, which stand in
// the same places.
TWallList WallsOnScreen(const TSceneRead& read, const TObjectSource& object) {
    std::unordered_map<const TMaterial*, const TMaterial*> onScreen;
    for (std::size_t m = 0; m < read.scene.Materials.size(); ++m)
        onScreen.emplace(&read.scene.Materials[m], &Scene.Materials[m]);
    TWallList walls(read.scene.Walls.begin() + std::ptrdiff_t(object.firstWall),
                    read.scene.Walls.begin() + std::ptrdiff_t(object.firstWall + object.wallCount));
    for (TZed& wall : walls) wall.Material = wall.Material ? onScreen.at(wall.Material) : nullptr;
    return walls;
}

}  // namespace

// The objects' walls put in place of theirs, every other wall as the file has it; with the
// context current, the lists of the materials that changed compiled again.
void TfrmScena::PutWallsInPlace(const std::map<std::size_t, TWallList>& objects, bool current) {
    std::vector<bool> changed(Scene.Walls.size(), false);
    for (const auto& [object, walls] : objects) {
        const std::size_t first = sources_.objects[object].firstWall;
        for (std::size_t i = 0; i < walls.size(); ++i) {
            if (SameWall(Scene.Walls[first + i], walls[i])) continue;
            Scene.Walls[first + i] = walls[i];
            changed[first + i] = true;
        }
    }
    if (current) CompileChangedWalls(Scene, changed);
}

bool TfrmScena::ShowObjectsAs(const std::vector<TObjectText>& changed) {
    std::map<std::size_t, TWallList> shown;  // the objects shown otherwise from now on
    bool made = true;
    try {
        for (const TObjectText& text : changed) {
            TWallList walls = ObjectWalls(Scene, text.key, text.value);
            made = made && text.object < sources_.objects.size() &&
                   walls.size() == sources_.objects[text.object].wallCount;
            shown[text.object] = std::move(walls);
        }
    } catch (const AppError&) {
        made = false;
    }
    if (!made) shown.clear();
    // Those shown before and not now go back to the file's walls.
    std::map<std::size_t, TWallList> walls = shown;
    for (const auto& [object, file] : loadedWalls_) walls.try_emplace(object, file);
    std::map<std::size_t, TWallList> fileWalls;
    for (const auto& [object, objectWalls] : shown) {
        const auto kept = loadedWalls_.find(object);
        const TObjectSource& source = sources_.objects[object];
        fileWalls[object] = kept != loadedWalls_.end()
                                ? kept->second
                                : TWallList(Scene.Walls.begin() + std::ptrdiff_t(source.firstWall),
                                            Scene.Walls.begin() + std::ptrdiff_t(source.firstWall +
                                                                                 source.wallCount));
    }
    loadedWalls_ = std::move(fileWalls);
    const TCurrentContext current(glContext_.get(), *this);
    PutWallsInPlace(walls, bool(current));
    return made;
}

// The file as read holds other values for some objects alone: their walls are the read scene's.
// Nothing, changing nothing, when an object's walls would not stand where the scene on screen
// has them.
std::optional<TReloadOutcome> TfrmScena::ReloadChangedObjects(const TSceneRead& read) {
    if (read.sources.walls.size() != sources_.walls.size() ||
        read.sources.objects.size() != sources_.objects.size() ||
        read.scene.Materials.size() != Scene.Materials.size())
        return std::nullopt;
    // The objects an edit under way showed otherwise go back to the file's walls too.
    std::set<std::size_t> objects(read.changedObjects->begin(), read.changedObjects->end());
    for (const auto& [object, walls] : loadedWalls_) objects.insert(object);
    std::map<std::size_t, TWallList> walls;
    for (const std::size_t object : objects) {
        const TObjectSource& is = read.sources.objects.at(object);
        const TObjectSource& was = sources_.objects[object];
        if (is.firstWall != was.firstWall || is.wallCount != was.wallCount) return std::nullopt;
        walls[object] = WallsOnScreen(read, is);
    }
    if (observer_.fileRead) observer_.fileRead(read.ini);
    loadedWalls_.clear();
    PutWallsInPlace(walls, true);
    sources_ = read.sources;
    // An edit changes the start of the parameters alone.
    Scene.StartPos = read.scene.StartPos;
    Scene.StartPitch = read.scene.StartPitch;
    Scene.StartYaw = read.scene.StartYaw;
    loadProblem_.clear();
    TReloadOutcome outcome;
    outcome.materials = Scene.Materials.size();
    outcome.walls = Scene.Walls.size();
    outcome.files = sources_.Files();
    return outcome;
}

void TfrmScena::ObserveLoads(TLoadObserver observer) {
    observer_ = std::move(observer);
}

void TfrmScena::ShowLoadProblem(const std::string& text) {
    loadProblem_ = LinesWithoutBreaks(text);
}

void TfrmScena::SetupProjection() {
    const QSize client = DevicePixels(*this);
    SetProjection(client.width(), client.height());
}

void TfrmScena::DrawOverlay() {
    if (!loadProblem_.empty()) {
        overlay_.Draw(loadProblem_, devicePixelRatio(), DevicePixels(*this));
        return;
    }
    if (!settings_.ShowPosition()) return;
    const auto lines = OverlayLines(walker_);
    overlay_.Draw(lines, devicePixelRatio(), DevicePixels(*this));
}

// The overlay goes into the back buffer before the swap rather than onto the screen after it:
// it shows the same values, those of this frame's motion step, and never flickers.
void TfrmScena::FormPaint() {
    UpdateMotion(walker_, Scene, params_.KeySpeed);
    if (const TCurrentContext current(glContext_.get(), *this); current) {
        RenderFrame(walker_, Scene);  // clears the frame first
        DrawOverlay();
        glFlush();
        SwapBuffers(glContext_.get(), *this);
    }
    if (afterFrame) afterFrame();
}

void TfrmScena::tmCasovacTimer() {
    if (isExposed()) FormPaint();
    if (modalRun_ != nullptr) tmCasovac.start(pacer_.NextWaitMs());
}

void TfrmScena::FormResize() {
    if (const TCurrentContext current(glContext_.get(), *this); current) SetupProjection();
    if (HoldsPointer()) PlaceCursorHome();
    mouse_.Recentre = true;
}

void TfrmScena::FormClose() {
    tmCasovac.stop();
    setMouseGrabEnabled(false);
    RestoreCursor();
    if (modalRun_ != nullptr) modalRun_->quit();
}

// The window is centred when it takes its configured size, so the cursor placed next is at the
// keep box of the window as it will be seen.
void TfrmScena::SizeAndCentre(int width, int height) {
    QRect frame(0, 0, width, height);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        frame.moveCenter(screen->geometry().center());
    const bool resized = frame.size() != size();
    setGeometry(frame);
    // A window not yet created gets no resize event; its handler runs all the same.
    if (resized && handle() == nullptr) FormResize();
}

TWindowRect TfrmScena::WindowRect() const {
    return {x(), y(), width(), height()};
}

void TfrmScena::PlaceCursorHome() {
    const TPoint home = CursorHome(WindowRect());
    SetCursorPos(home.x, home.y);
}

void TfrmScena::HideCursor() {
    if (cursorHidden_) return;
    ShowCursor(false);
    cursorHidden_ = true;
}

void TfrmScena::RestoreCursor() {
    if (!cursorHidden_) return;
    ShowCursor(true);
    cursorHidden_ = false;
}

// The pointer as the opening leaves it: hidden, at home, and grabbed for the walk.
void TfrmScena::TakePointer() {
    HideCursor();
    PlaceCursorHome();
    mouse_.Recentre = true;
    setMouseGrabEnabled(true);
}

void TfrmScena::LeavePointer() {
    setMouseGrabEnabled(false);
    RestoreCursor();
}

// A shared pointer is the window's only while it is taken, and so hidden.
bool TfrmScena::HoldsPointer() const {
    return !sharePointer_ || cursorHidden_;
}

// Released before the other window is activated: the grab would keep its clicks from it.
void TfrmScena::HandPointerBack() {
    LeavePointer();
    if (handPointerBack_) handPointerBack_();
}

void TfrmScena::SharePointer(std::function<void()> handBack) {
    sharePointer_ = true;
    handPointerBack_ = std::move(handBack);
}

void TfrmScena::FormKeyDown(uint16_t key) {
    if (WalkerKeyDown(walker_, Scene, key) == KeyResult::CloseWindow) close();
}

void TfrmScena::FormKeyUp(uint16_t key) {
    WalkerKeyUp(walker_, key);
}

void TfrmScena::FormKeyPress(char32_t ch) {
    WalkerKeyPress(walker_, Scene, ch);
}

void TfrmScena::FormMouseMove(int32_t x, int32_t y) {
    const QPoint cursor = GetCursorPos();
    const auto recentre =
        WalkerMouseMove(walker_, mouse_, params_, {x, y}, {cursor.x(), cursor.y()}, WindowRect());
    if (recentre) SetCursorPos(recentre->x, recentre->y);
}

// A window drawn entirely by GL has no background to erase: answering the exposure without
// painting leaves the last frame on screen until the timer's next one.
void TfrmScena::exposeEvent(QExposeEvent* event) {
    event->accept();
}

void TfrmScena::resizeEvent(QResizeEvent*) {
    FormResize();
}

// The close is handled here and the event refused, so Qt neither destroys the native window
// (the context outlives the walk until the owner frees the window) nor ends the application
// when this was its last window; the window is hidden instead.
void TfrmScena::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!isVisible()) return;  // closed already: the cursor is shown once per walk
    FormClose();
    hide();
}

void TfrmScena::keyPressEvent(QKeyEvent* event) {
    if (sharePointer_ && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        HandPointerBack();
        return;
    }
    if (const uint16_t key = VirtualKeyFromEvent(*event)) FormKeyDown(key);
    const QString text = event->text();
    if (!text.isEmpty()) FormKeyPress(text.toUcs4().value(0));
}

void TfrmScena::keyReleaseEvent(QKeyEvent* event) {
    // X11 reports a held key's repeats as release-press pairs; only the real release counts.
    if (event->isAutoRepeat()) return;
    if (const uint16_t key = VirtualKeyFromEvent(*event)) FormKeyUp(key);
}

// The position is the pointer's live one, not the event's: moves queued before the cursor was
// recentred arrive after it, and their stale positions would turn the view back and forth.
void TfrmScena::mouseMoveEvent(QMouseEvent*) {
    if (!HoldsPointer()) return;
    const QPoint client = mapFromGlobal(GetCursorPos());
    FormMouseMove(client.x(), client.y());
}

std::optional<std::size_t> TfrmScena::WallShownAt(QPointF at) {
    const TCurrentContext current(glContext_.get(), *this);
    if (!current) return std::nullopt;
    const QPointF device = at * devicePixelRatio();
    return FirstWallOnSight(Scene, SightThrough(device.x(), device.y()));
}

// A taken pointer is hidden at home: what the author aims at is the view's centre.
void TfrmScena::PickWall(QPointF at) {
    const QPointF centre(width() / 2.0, height() / 2.0);
    if (const auto wall = WallShownAt(HoldsPointer() ? centre : at)) onPickWall(*wall);
}

// Only a click takes a shared pointer: a window reached with the keyboard walks with the keys
// and leaves the pointer where the author has it. A Ctrl+click picks instead, leaving the
// pointer as it is.
void TfrmScena::mousePressEvent(QMouseEvent* event) {
    if (onPickWall && event->button() == Qt::LeftButton &&
        event->modifiers().testFlag(Qt::ControlModifier)) {
        // The window system activates a window on any press; the activation it had before the
        // press is still the window's own, and a window that was not active gives it back.
        const bool wasActive = isActive();
        // The position is the pixel's corner; its middle is what the pointer shows.
        PickWall(event->position() + QPointF(0.5, 0.5));
        if (!wasActive && sharePointer_ && handPointerBack_) handPointerBack_();
        return;
    }
    if (!HoldsPointer()) {
        requestActivate();
        TakePointer();
    }
    QWindow::mousePressEvent(event);
}

void TfrmScena::focusOutEvent(QFocusEvent* event) {
    if (sharePointer_) LeavePointer();
    QWindow::focusOutEvent(event);
}
