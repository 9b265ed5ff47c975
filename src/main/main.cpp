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
    KeepLargeBlocksOnTheHeap();  // every opening allocates its textures anew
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
