// The loading splash (TfrmPracuji: "pracuji" = "I am working"): a small borderless box saying
// that a scene is being read.
//
// Shown by the scene window while it opens a scene and destroyed before the walk starts. It
// paints itself at once when shown, as no events are handled while a scene loads.
#pragma once

#include <QWidget>

class QLabel;

class TfrmPracuji : public QWidget {
  public:
    explicit TfrmPracuji(QWidget* owner);

    // Shows the splash centred on the screen and has it painted before returning.
    void ShowNow();

  private:
    QLabel* pnPracuji;
};
