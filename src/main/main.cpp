// Program start and end: the main menu, the hidden settings form, the message loop.
//
// The program reads no command line (only the program's own name goes to Qt) and no
// environment of its own; nothing is saved at exit.
#include <QApplication>

#include "platform/QtMessageBox.h"
#include "ui/fAbout.h"
#include "ui/fMenu.h"
#include "ui/fSetup.h"

int main(int, char** argv) {
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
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
