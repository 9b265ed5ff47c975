// What the program's forms share: the dialog font, centring, the OK and cancel buttons, and
// the press of a button by the letter of its "&" accelerator typed alone.
//
// Does not build any form; sizes and positions are pixels at 96 dots per inch.
#pragma once

#include <QFont>

class QKeyEvent;
class QPushButton;
class QWidget;

// The toolkit's default font at 11 pixels, the height the forms were laid out for.
QFont DialogFont();

// Centres a top-level form on its screen (`wholeDesktop`: on the whole virtual desktop).
void CentreOnScreen(QWidget& form, bool wholeDesktop = false);

// Sets a button up as the OK kind (check-mark picture) or the cancel kind (cancel picture).
void MakeOkButton(QPushButton& button);
void MakeCancelButton(QPushButton& button);

// A letter typed without Alt presses the form's button whose caption underlines that letter,
// as Alt with the letter does. Returns true when a button was pressed.
bool PressAcceleratorButton(QWidget& form, const QKeyEvent& event);
