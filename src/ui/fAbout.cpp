#include "ui/fAbout.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>

#include "ui/FormLook.h"

QPixmap ProgramPicture() {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 20, 60), 1));
    // A box seen from above and to the side: top, left and right faces.
    painter.setBrush(QColor(240, 200, 90));
    painter.drawPolygon(QPolygon({{16, 3}, {29, 9}, {16, 15}, {3, 9}}));
    painter.setBrush(QColor(190, 120, 40));
    painter.drawPolygon(QPolygon({{3, 9}, {16, 15}, {16, 29}, {3, 23}}));
    painter.setBrush(QColor(60, 110, 190));
    painter.drawPolygon(QPolygon({{16, 15}, {29, 9}, {29, 23}, {16, 29}}));
    // Planks on the side faces, so the box reads as textured.
    painter.setPen(QPen(QColor(120, 70, 20), 1));
    painter.drawLine(QPointF(3, 16), QPointF(16, 22));
    painter.setPen(QPen(QColor(30, 60, 130), 1));
    painter.drawLine(QPointF(16, 22), QPointF(29, 16));
    painter.end();
    return QPixmap::fromImage(image);
}

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    return label;
}

// Labels that look like links; the form opens nothing.
QLabel* MakeLinkLabel(QWidget* parent, const QString& text, QRect geometry) {
    QLabel* label = MakeLabel(parent, text, geometry);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

QLabel* MakeHeading(QWidget* parent, QRect geometry, const QColor& colour, bool opaque) {
    QLabel* heading = MakeLabel(parent, "Tarvik", geometry);
    QFont font("Times New Roman");
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(37);
    font.setBold(true);
    heading->setFont(font);
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, colour);
    heading->setPalette(palette);
    heading->setAutoFillBackground(opaque);
    return heading;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* owner) : QDialog(owner) {
    setWindowTitle("O programu...");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(DialogFont());
    setFixedSize(298, 232);

    // A box shape with a sunken shadow draws a lowered outer and a raised inner bevel.
    auto* panel = new QFrame(this);
    panel->setGeometry(8, 8, 281, 185);
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);

    // Created in painting order: the white heading first, so the blue one covers it and the
    // white copy shows as a shadow 4 pixels to the right and below.
    MakeHeading(panel, {124, 12, 141, 42}, Qt::white, true);
    ProgramIcon = MakeLabel(panel, {}, {8, 8, 100, 100});
    ProgramIcon->setPixmap(ProgramPicture());
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setAlignment(Qt::AlignCenter);
    QLabel* years = MakeLabel(panel, "2026", {216, 59, 57, 13});
    years->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLabel* author = MakeLabel(panel, "Autoři Tarviku", {120, 77, 150, 13});
    QFont bold = author->font();
    bold.setBold(true);
    author->setFont(bold);
    MakeLinkLabel(panel, "tarvik.example", {8, 115, 104, 13});
    MakeLinkLabel(panel, "info@tarvik.example", {155, 115, 118, 13})
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LUziv = MakeLabel(panel, "Tarvik v OpenGl. Definice scény je v souboru s příponou \".tvk\".",
                      {8, 143, 265, 34});
    LUziv->setWordWrap(true);
    QPalette green = LUziv->palette();
    green.setColor(QPalette::WindowText, QColor(0, 40, 0));
    LUziv->setPalette(green);
    Version = MakeLabel(panel, "Verze: 1.0", {120, 59, 90, 13});
    MakeHeading(panel, {120, 8, 141, 42}, Qt::blue, false);
    MakeLabel(panel, "Ukázka 3D grafiky", {120, 95, 150, 13});

    bbOk = new QPushButton(this);
    bbOk->setGeometry(214, 199, 75, 25);
    MakeOkButton(*bbOk);
    bbOk->setFocus();
    connect(bbOk, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmAbout::showEvent(QShowEvent* event) {
    CentreOnScreen(*this, true);
    QDialog::showEvent(event);
}

void TfrmAbout::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;  // only OK, Enter and the close box close it
    QDialog::keyPressEvent(event);
}
