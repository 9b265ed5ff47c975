// The scene window: opening a scene, the frame cycle, the overlay and the window's handlers.
#include "window/fScene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/Cursor.h"
#include "platform/Errors.h"
#include "platform/GLBinding.h"
#include "platform/KeyCodes.h"
#include "platform/Numbers.h"
#include "scene/SceneDrawing.h"
#include "scene/SceneReader.h"
#include "scene/uScena.h"
#include "textures/Textures.h"
#include "window/fPracuji.h"

namespace {

// FallStep outlives a walk (the program starts with 0; a new scene does not reset it): each
// window's walker takes it over from the last one, which hands it back when it goes.
double CarriedFallStep = 0;

// The modal result of a form closed by its close command.
constexpr int ModalResultCancel = 2;

constexpr int OverlayLeft = 10;
constexpr int OverlayTop = 10;
constexpr int OverlayLineStep = 12;

// The overlay lines drawn as the window's canvas draws text: default GUI font, window-text
// colour on an opaque white cell, later lines over earlier ones where the font is taller than
// the line step. Transparent where no text cell is.
QImage PaintOverlay(const std::array<std::string, 5>& lines) {
    const QFont font = QGuiApplication::font();
    const QFontMetrics metrics(font);
    int width = 1;
    for (const auto& line : lines)
        width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(line)));
    const int height = OverlayLineStep * (int(lines.size()) - 1) + metrics.height();

    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QGuiApplication::palette().color(QPalette::WindowText));
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString text = QString::fromStdString(lines[i]);
        const int top = OverlayLineStep * int(i);
        painter.fillRect(QRect(0, top, metrics.horizontalAdvance(text), metrics.height()),
                         Qt::white);
        painter.drawText(QPoint(0, top + metrics.ascent()), text);
    }
    painter.end();
    return image.mirrored();
}

// Puts an RGBA image (bottom row first) on the frame with its top-left corner at client pixel
// (left, top), keeping the frame's pixels where the image is transparent. GL 1.1 only.
void BlitOverlay(const QImage& image, int left, int top, int clientWidth, int clientHeight) {
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, clientWidth, 0, clientHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The raster position is set inside the viewport and then moved: a position set outside
    // it would be invalid and nothing would be drawn in a small window.
    glRasterPos2i(0, 0);
    glBitmap(0, 0, 0, 0, float(left), float(clientHeight - top - image.height()), nullptr);
    glDrawPixels(image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.constBits());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

}  // namespace

std::array<std::string, 5> OverlayLines(const TWalker& walker) {
    return {"UhelX: " + FormatGeneral(walker.UhelX), "UhelY: " + FormatGeneral(walker.UhelY),
            "X: " + FormatGeneral(walker.PosX), "Y: " + FormatGeneral(walker.PosY),
            "Z: " + FormatGeneral(walker.PosZ)};
}

void SetFixedGLState() {
    glClearColor(0, 0, 0, 0);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClearDepth(1.0);
    // Blending itself stays off: the drawing turns it on around transparent materials.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_TEXTURE_2D);
}

void SetProjection(int clientWidth, int clientHeight) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30, double(clientWidth) / double(clientHeight), 0.01, 50);
    glViewport(0, 0, clientWidth, clientHeight);
}

void TFramePacer::Start() {
    clock_.start();
    due_ = 0;
}

int TFramePacer::NextWaitMs() {
    const int64_t now = clock_.nsecsElapsed();
    due_ += PeriodNs;
    if (now - due_ > PeriodNs) due_ = now;
    return int(std::max<int64_t>(0, (due_ - now + 500'000) / 1'000'000));
}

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

        SizeAndCentre(settings_.GrafSirka(), settings_.GrafVyska());
        walker_.KeyFlags = 0;
        HideCursor();
        PlaceCursorHome();
        mouse_.Recentre = true;

        SetupPixelFormat();
        glContext_ = CreateGLContext(*this);
        // As on any platform, a context that cannot be made is not an error: the frames then
        // draw nothing but the overlay.
        const bool current = MakeCurrent(glContext_.get(), *this);
        if (current) SetFixedGLState();

        LoadScene(Scene, fileName, TextureFromFile);

        walker_ = WalkerAtStart(Scene, walker_.FallStep);

        if (current) {
            CompileScene(Scene);
            SetupProjection();
        }
        ReleaseContext(glContext_.get());
        splash_.reset();
    } catch (...) {
        // The caller destroys the window, and with it the context.
        ReleaseContext(glContext_.get());
        splash_.reset();
        RestoreCursor();
        throw;
    }
}

int TfrmScena::ShowModal() {
    setModality(Qt::ApplicationModal);
    show();
    requestActivate();
    // The hidden cursor may stray past the window's edges before it is recentred (the keep box
    // reaches 100 pixels around its centre); the grab keeps its moves coming to the walk.
    setMouseGrabEnabled(true);
    QEventLoop run;
    modalRun_ = &run;
    pacer_.Start();
    tmCasovac.start(0);
    run.exec();
    modalRun_ = nullptr;
    return ModalResultCancel;
}

void TfrmScena::SetupPixelFormat() {
    if (!::SetPixelFormat(*this, ScenePixelFormat()))
        throw AppError("Chyba při nastavení PFD. (fScene, line 178)");
}

void TfrmScena::SetupProjection() {
    const qreal ratio = devicePixelRatio();
    SetProjection(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
}

void TfrmScena::DrawOverlay() {
    if (!settings_.ShowPos()) return;
    const auto lines = OverlayLines(walker_);
    // Text is laid out only when a value changed: a walker standing still costs one blit.
    if (lines != overlayLines_ || overlayImage_.isNull()) {
        overlayLines_ = lines;
        overlayImage_ = PaintOverlay(lines);
    }
    const qreal ratio = devicePixelRatio();
    BlitOverlay(overlayImage_, OverlayLeft, OverlayTop, int(std::lround(width() * ratio)),
                int(std::lround(height() * ratio)));
}

// The overlay goes into the back buffer before the swap rather than onto the screen after it:
// it shows the same values, those of this frame's motion step, and never flickers.
void TfrmScena::FormPaint() {
    UpdateMotion();
    if (!MakeCurrent(glContext_.get(), *this)) return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderFrame();
    DrawOverlay();
    glFlush();
    SwapBuffers(glContext_.get(), *this);
    ReleaseContext(glContext_.get());
}

void TfrmScena::UpdateMotion() {
    ::UpdateMotion(walker_, Scene, params_.KeySpeed);
}

void TfrmScena::RenderFrame() {
    ::RenderFrame(walker_, Scene);
}

void TfrmScena::tmCasovacTimer() {
    if (isExposed()) FormPaint();
    if (modalRun_ != nullptr) tmCasovac.start(pacer_.NextWaitMs());
}

void TfrmScena::FormResize() {
    if (glContext_ && MakeCurrent(glContext_.get(), *this)) {
        SetupProjection();
        ReleaseContext(glContext_.get());
    }
    PlaceCursorHome();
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
    const QPoint client = mapFromGlobal(GetCursorPos());
    FormMouseMove(client.x(), client.y());
}
