// The loading splash.
#include "window/fPracuji.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TfrmPracuji::TfrmPracuji(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), pnPracuji(new QLabel(this)) {
    setFixedSize(223, 67);
    pnPracuji->setText(QString::fromUtf8("Načítám scénu..."));
    pnPracuji->setAlignment(Qt::AlignCenter);
    pnPracuji->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnPracuji->setLineWidth(2);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(16);
    pnPracuji->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnPracuji);
}

void TfrmPracuji::ShowNow() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    show();
    repaint();
    // The window system maps the window and takes the painted image only when its events are
    // handled; user input stays queued for the walk.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
