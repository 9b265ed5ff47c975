/*
 * Gives the forms a common look and a one-key way to press buttons, through free functions that
 * keep no state between calls.
 */
#include "ui/FormLook.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

QFont DialogFont() {
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return font;
}

// Reads the form's current size, so the form has to be sized first. A 430 x 271 form on a 1920 x
// 1080 screen at the origin has the centre (959, 539) and moves to (744, 404).
void CentreOnScreen(QWidget& form, bool wholeDesktop) {
    const QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = wholeDesktop ? screen->virtualGeometry() : screen->geometry();
    form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
}

void MakeOkButton(QPushButton& button) {
    button.setText("OK");
    button.setIcon(button.style()->standardIcon(QStyle::SP_DialogOkButton));
    button.setDefault(true);
}

void MakeCancelButton(QPushButton& button) {
    button.setText("Storno");
    button.setIcon(button.style()->standardIcon(QStyle::SP_DialogCancelButton));
}

namespace {

// The letter after the single "&" of a caption ("&&" is a literal ampersand), lower-cased.
QChar AcceleratorOf(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&') return caption[i + 1].toLower();
        // Steps over the second "&" of a pair, so it isn't taken for the start of an accelerator:
        // "A && &B" gives "b".
        ++i;
    }
    return {};
}

}  // namespace

bool PressAcceleratorButton(QWidget& form, const QKeyEvent& event) {
    // Ctrl, Alt and Meta leave the key to other handlers; Shift may stay down because both sides
    // are compared in lower case.
    if (event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) return false;
    const QString typed = event.text().toLower();
    // Arrows and the like carry no text. Asking for a letter or digit also keeps the null
    // character of a caption without an accelerator from matching.
    if (typed.size() != 1 || !typed[0].isLetterOrNumber()) return false;
    for (QPushButton* button : form.findChildren<QPushButton*>()) {
        if (button->isVisible() && button->isEnabled() &&
            AcceleratorOf(button->text()) == typed[0]) {
            button->click();
            return true;
        }
    }
    return false;
}
