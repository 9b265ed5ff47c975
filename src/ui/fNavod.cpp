#include "ui/fNavod.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "ui/FormLook.h"

namespace {

struct TKeyLabel {
    const char* caption;
    int left, top;
};

// The keypad's keys where they sit on the keypad: 5 above 2, then 1 2 3, then 0 and Del.
constexpr TKeyLabel KeyLabels[] = {
    {"NumLock:", 21, 18},       {"5 - Dopředu", 105, 46},         {"1 - Doleva", 41, 71},
    {"2 - Dozadu", 105, 71},    {"3 - Doprava", 173, 71},         {"0 - Skrčení", 41, 96},
    {"Del - Výskok", 173, 96},  {"R - Návrat na start", 21, 134}, {"Esc - Konec", 21, 160},
    {"Myš - otáčení", 21, 186},
};

}  // namespace

TfrmNavod::TfrmNavod(QWidget* owner) : QDialog(owner) {
    setWindowTitle("Návod - ovládání");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFont(DialogFont());
    // The designed outer size 262 x 254 less a sizeable frame and a title bar.
    resize(254, 227);

    for (const TKeyLabel& key : KeyLabels) {
        auto* label = new QLabel(QString::fromUtf8(key.caption), this);
        label->move(key.left, key.top);
        label->adjustSize();
    }
    bbOk = new QPushButton(this);
    bbOk->setGeometry(158, 174, 75, 25);
    MakeOkButton(*bbOk);
    bbOk->setFocus();
    connect(bbOk, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmNavod::showEvent(QShowEvent* event) {
    CentreOnScreen(*this);
    QDialog::showEvent(event);
}

void TfrmNavod::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;  // only OK, Enter and the close box close it
    QDialog::keyPressEvent(event);
}
