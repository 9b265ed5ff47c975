// The main menu frmMenu: open a scene, settings, instructions, About, quit.
//
// Owns the open dialog odNacti and the file name it remembers between showings; holds no
// settings of its own (the scene window reads them from frmSetup). Every click runs inside
// RunReportingErrors, so a failure that escapes is shown by the default error report and the
// menu stays usable. Positions are pixels at 96 dots per inch.
#pragma once

#include <QFileDialog>
#include <QWidget>

class QPushButton;
class TfrmSetup;

class TfrmMenu : public QWidget {
  public:
    // Runs FormCreate: the open dialog offers "scene.tvk" in the executable's folder.
    TfrmMenu();

    // The settings form, created after the menu; scenes read their settings from it.
    void UseSetupForm(TfrmSetup& setup) { frmSetup = &setup; }

    // Opens the scene file named on the command line (a full path) exactly as if it had been
    // chosen in the open dialog: remembered for the dialog, "Soubor nenalezen" when missing,
    // a failure reported as a click's is.
    void OpenSceneFile(const QString& fileName);

    QPushButton* bbPlay;
    QPushButton* bbSetup;
    QPushButton* bbNavod;
    QPushButton* bbAbout;
    QPushButton* bbKonec;
    QFileDialog odNacti;

    // The handlers, public so tests can run them as a click would.
    void bbPlayClick();
    void bbSetupClick();
    void bbNavodClick();
    void bbAboutClick();
    void bbKonecClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void FormCreate();
    void OpenChosenFile(const QString& fileName);
    // The dialog's file name: the last confirmed choice, or the first offer.
    QString FileName;
    TfrmSetup* frmSetup = nullptr;
};
