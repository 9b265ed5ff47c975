// Program start and end: the main menu, the hidden settings form, the message loop.
//
// The program reads no command line (Qt gets only the program's own name and the X11
// platform) and no environment of its own; nothing is saved at exit.
#include <QApplication>

#include "platform/QtMessageBox.h"
#include "ui/fAbout.h"
#include "ui/fMenu.h"
#include "ui/fSetup.h"

int main(int, char** argv) {
    // The scene window binds OpenGL through GLX and moves the pointer for mouse look, so the
    // program runs on X11 (through XWayland on a Wayland desktop) even where Qt could talk to
    // Wayland itself.
    char platform[] = "-platform";
    char xcb[] = "xcb";
    int qtArgc = 3;
    char* qtArgv[] = {argv[0], platform, xcb, nullptr};
    QApplication application(qtArgc, qtArgv);
    QApplication::setApplicationName("Tarvik");
    QApplication::setWindowIcon(ProgramPicture());
    InstallQtMessageBoxes();

    TfrmMenu frmMenu;
    TfrmSetup frmSetup;  // reads Setup.ini while it is created, and stays hidden
    frmMenu.UseSetupForm(frmSetup);

    frmMenu.show();
    return QApplication::exec();
}
