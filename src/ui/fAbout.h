// The About form, and the program's 32 x 32 picture drawn in code.
//
// A static layout with one OK button; Esc does not close it, Enter, OK and the close box do.
// The web and e-mail labels only change the cursor. Positions are pixels at 96 dots per inch.
#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;

// The program's picture: a textured box on a floor grid, 32 x 32 with a transparent ground.
QPixmap ProgramPicture();

class TfrmAbout : public QDialog {
  public:
    explicit TfrmAbout(QWidget* owner = nullptr);

    QLabel* ProgramIcon;
    QLabel* LUziv;
    QLabel* Version;
    QPushButton* bbOk;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
