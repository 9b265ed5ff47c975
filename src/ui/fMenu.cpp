#include "ui/fMenu.h"

#include <QKeyEvent>
#include <QPushButton>
#include <cstdlib>  // defines __GLIBC__ where glibc is the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/Messages.h"
#include "platform/Paths.h"
#include "ui/FormLook.h"
#include "ui/fAbout.h"
#include "ui/fNavod.h"
#include "ui/fSetup.h"
#include "window/fScene.h"

namespace {

QPushButton* MakeMenuButton(QWidget* form, const QString& caption, int top) {
    auto* button = new QPushButton(caption, form);
    button->setGeometry(22, top, 100, 35);
    // Enter presses the focused button, as it does in the dialogs.
    button->setAutoDefault(true);
    return button;
}

// Hands the allocator's free memory back to the system when it goes: declared before the scene
// window, it goes after it, also when the opening fails.
//
// Back in the menu, what the scene's textures, lists and Mesa's buffers took is free inside the
// allocator but still resident: the start-up setting (LargeBlocks.h) keeps up to 256 MB at the
// heap's top, and free pages below the top, or in the drawing threads' own arenas, are never
// handed back by themselves. After the texture-heavy scene (bench_texture_bench,
// TextureScene/MemoryBackInMenu) the menu held 243-253 MB without this trim and 134-142 MB with
// it, of which the heap keeps about 4 MB and the GL driver's code (loaded once, kept for the
// next opening) about 65 MB. The frames keep the setting's gain: the trim runs once the walk is
// over.
struct TrimFreeMemoryAfterward {
    TrimFreeMemoryAfterward() = default;
    TrimFreeMemoryAfterward(const TrimFreeMemoryAfterward&) = delete;
    TrimFreeMemoryAfterward& operator=(const TrimFreeMemoryAfterward&) = delete;
    ~TrimFreeMemoryAfterward() {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }
};

}  // namespace

TfrmMenu::TfrmMenu() : QWidget(nullptr), odNacti(this) {
    setWindowTitle("3D");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(DialogFont());
    setFixedSize(144, 228);

    bbPlay = MakeMenuButton(this, "Načíst &scénu", 24);
    bbSetup = MakeMenuButton(this, "&Nastavení", 61);
    bbNavod = MakeMenuButton(this, "Ná&vod", 98);
    bbAbout = MakeMenuButton(this, "&O programu...", 134);
    bbKonec = MakeMenuButton(this, "&Konec", 171);
    setTabOrder(bbPlay, bbSetup);
    setTabOrder(bbSetup, bbNavod);
    setTabOrder(bbNavod, bbAbout);
    setTabOrder(bbAbout, bbKonec);
    bbPlay->setFocus();

    const auto bind = [this](QPushButton* button, void (TfrmMenu::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { RunReportingErrors([this, handler] { (this->*handler)(); }); });
    };
    bind(bbPlay, &TfrmMenu::bbPlayClick);
    bind(bbSetup, &TfrmMenu::bbSetupClick);
    bind(bbNavod, &TfrmMenu::bbNavodClick);
    bind(bbAbout, &TfrmMenu::bbAboutClick);
    bind(bbKonec, &TfrmMenu::bbKonecClick);

    // Qt's own dialog, the same on every desktop: a typed name of a missing file is accepted
    // and answered by bbPlayClick.
    odNacti.setOption(QFileDialog::DontUseNativeDialog);
    odNacti.setAcceptMode(QFileDialog::AcceptOpen);
    odNacti.setFileMode(QFileDialog::AnyFile);
    odNacti.setNameFilters({"Tarvik (*.tvk)", "Všechny soubory (*.*)"});
    odNacti.setDefaultSuffix("tvk");
    FormCreate();
}

void TfrmMenu::FormCreate() {
    FileName = QString::fromStdString(ExecutableFolder() + "scene.tvk");
}

void TfrmMenu::bbPlayClick() {
    odNacti.selectNameFilter(odNacti.nameFilters().first());
    odNacti.selectFile(FileName);
    if (odNacti.exec() != QDialog::Accepted || odNacti.selectedFiles().isEmpty()) return;
    OpenChosenFile(odNacti.selectedFiles().first());
}

void TfrmMenu::OpenSceneFile(const QString& fileName) {
    RunReportingErrors([this, &fileName] { OpenChosenFile(fileName); });
}

// The chosen name is kept for the dialog's next showing even when no such file exists.
void TfrmMenu::OpenChosenFile(const QString& fileName) {
    FileName = fileName;
    const std::string path = FileName.toStdString();
    if (!FileExists(path)) {
        ShowMessageBox("Soubor nenalezen", "Error", MessageIcon::Stop);
        return;
    }
    repaint();  // the menu is drawn again before the scene loads and blocks the loop
    const TrimFreeMemoryAfterward trim;
    TfrmScena scena(this, *frmSetup);
    scena.OpenScene(path);
}

void TfrmMenu::bbSetupClick() {
    frmSetup->exec();
}

void TfrmMenu::bbNavodClick() {
    TfrmNavod frmNavod(this);
    frmNavod.exec();
}

void TfrmMenu::bbAboutClick() {
    TfrmAbout frmAbout(this);
    frmAbout.exec();
}

void TfrmMenu::bbKonecClick() {
    close();
}

void TfrmMenu::showEvent(QShowEvent* event) {
    CentreOnScreen(*this);
    QWidget::showEvent(event);
}

void TfrmMenu::keyPressEvent(QKeyEvent* event) {
    if (!PressAcceleratorButton(*this, *event)) QWidget::keyPressEvent(event);
}
