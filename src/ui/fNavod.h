// The instructions form: the keys of the scene window laid out like the numeric keypad.
//
// A static layout with one OK button; Esc does not close it, Enter, OK and the close box do.
// Positions are pixels at 96 dots per inch.
#pragma once

#include <QDialog>

class QPushButton;

class TfrmNavod : public QDialog {
  public:
    explicit TfrmNavod(QWidget* owner = nullptr);

    QPushButton* bbOk;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
