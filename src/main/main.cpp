// Program start and end: the command line, the main menu, the hidden settings form, the
// message loop.
//
// The command line takes Qt's own options, --help and --version, and one scene file, which
// opens as soon as the menu runs, as if chosen in the open dialog (a file manager or the
// desktop entry passes it). Any other argument is ignored. Nothing is saved at exit.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>
#include <vector>

#include "platform/LargeBlocks.h"
#include "platform/QtMessageBox.h"
#include "ui/fAbout.h"
#include "ui/fMenu.h"
#include "ui/fSetup.h"

namespace {

// The scene file named on the command line, made absolute as the open dialog gives names;
// empty when there is none. --help and --version print and end the program here.
QString SceneFileArgument(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Procházka texturovanou 3D scénou.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument("soubor", "Scéna (.tvk), která se otevře hned po startu.",
                                 "[soubor]");
    // parse() rather than process(): an unknown option is ignored instead of ending the
    // program. process() then prints help or version, and ends, as in every Qt program.
    (void)parser.parse(arguments);
    for (const QString option : {"help", "help-all", "version"}) {
        if (parser.isSet(option)) parser.process({arguments.first(), "--" + option});
    }
    const QStringList files = parser.positionalArguments();
    return files.isEmpty() ? QString() : QFileInfo(files.first()).absoluteFilePath();
}

}  // namespace

int main(int argc, char** argv) {
    // The allocator's one start-up setting (LargeBlocks.h), made before any thread starts:
    // blocks up to 32 MB come from the heap and freed ones stay there, so memory once touched
    // serves the next block of its size. Mesa's software renderer, which machines without a GPU
    // draw with, allocates and frees large blocks on every frame, and a fresh mapping faults
    // its pages in again each time; every opening allocates its textures anew.
    //  - Gain: a frame of the largest legal scene (16,800 walls) took 8.3-9.7 ms with these
    //    values against 13.8-14.5 ms without (a bare GLX program drawing the scene's lists,
    //    llvmpipe, quiet machine). bench_frame_bench on a shared 2-core machine under a load of
    //    8-13 gave 32-48 ms with and 20-79 ms without: too noisy to refine that figure.
    //  - Cost: freed memory that stays resident. Back in the menu after the texture-heavy scene
    //    (bench_texture_bench, TextureScene/MemoryBackInMenu) the process held 243-253 MB
    //    resident, against 209-215 MB without the setting; a trim threshold of 8, 32 or 64 MB
    //    held as much (249-258 MB), since what stayed was not at the heap's top. The menu now
    //    hands the allocator's free memory back when the scene window is gone (fMenu.cpp), and
    //    holds 134-142 MB with the setting (108-112 MB without) against 34 MB before the
    //    opening: the rest is mostly the GL driver, loaded by the first opening and kept.
    KeepLargeBlocksOnTheHeap();
    // The scene window binds OpenGL through GLX and moves the pointer for mouse look, so the
    // program runs on X11 (through XWayland on a Wayland desktop) even where Qt could talk to
    // Wayland itself. The user's own arguments follow, so Qt's options keep working.
    char platform[] = "-platform";
    char xcb[] = "xcb";
    std::vector<char*> qtArgv = {argv[0], platform, xcb};
    qtArgv.insert(qtArgv.end(), argv + 1, argv + argc);
    int qtArgc = int(qtArgv.size());
    qtArgv.push_back(nullptr);
    QApplication application(qtArgc, qtArgv.data());
    QApplication::setApplicationName("Tarvik");
    QApplication::setApplicationVersion(TARVIK_VERSION);
    QApplication::setWindowIcon(ProgramPicture());
    const QString sceneFile = SceneFileArgument(QApplication::arguments());
    InstallQtMessageBoxes();

    TfrmMenu frmMenu;
    TfrmSetup frmSetup;  // reads Setup.ini while it is created, and stays hidden
    frmMenu.UseSetupForm(frmSetup);

    frmMenu.show();
    if (!sceneFile.isEmpty()) {
        QTimer::singleShot(0, &frmMenu, [&] { frmMenu.OpenSceneFile(sceneFile); });
    }
    return QApplication::exec();
}
