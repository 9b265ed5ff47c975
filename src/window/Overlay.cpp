// The position overlay.
#include "window/Overlay.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "platform/Numbers.h"
#include "window/GLBackend.h"

namespace {

constexpr int OverlayLeft = 10;  // logical pixels from the client area's left edge
constexpr int OverlayTop = 10;
constexpr int OverlayLineStep = 12;

int ToDevice(int logical, qreal ratio) {
    return int(std::lround(logical * ratio));
}

}  // namespace

std::array<std::string, 5> OverlayLines(const TWalker& walker) {
    return {"UhelX: " + FormatGeneral(walker.UhelX), "UhelY: " + FormatGeneral(walker.UhelY),
            "X: " + FormatGeneral(walker.PosX), "Y: " + FormatGeneral(walker.PosY),
            "Z: " + FormatGeneral(walker.PosZ)};
}

QPoint OverlayOrigin(qreal ratio) {
    return {ToDevice(OverlayLeft, ratio), ToDevice(OverlayTop, ratio)};
}

QImage PaintOverlay(std::span<const std::string> lines, qreal ratio) {
    const QFont font = QGuiApplication::font();
    const QFontMetrics metrics(font);
    int width = 1;
    for (const auto& line : lines)
        width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(line)));
    const int height = OverlayLineStep * std::max(0, int(lines.size()) - 1) + metrics.height();

    // Painted in logical pixels on an image of ratio times as many, so the text is drawn at
    // the screen's resolution rather than enlarged.
    QImage image(int(std::ceil(width * ratio)), int(std::ceil(height * ratio)),
                 QImage::Format_RGBA8888);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QGuiApplication::palette().color(QPalette::WindowText));
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString text = QString::fromStdString(lines[i]);
        const int top = OverlayLineStep * int(i);
        painter.fillRect(QRect(0, top, metrics.horizontalAdvance(text), metrics.height()),
                         Qt::white);
        painter.drawText(QPoint(0, top + metrics.ascent()), text);
    }
    painter.end();
    return image.mirrored();
}

void TOverlay::Draw(std::span<const std::string> lines, qreal ratio, QSize clientPixels) {
    // Text is laid out only when something changed: a walker standing still costs one blit.
    if (image_.isNull() || ratio != ratio_ || !std::ranges::equal(lines, lines_)) {
        lines_.assign(lines.begin(), lines.end());
        ratio_ = ratio;
        image_ = PaintOverlay(lines, ratio);
    }
    const QPoint origin = OverlayOrigin(ratio);
    BlitOverlay({image_.width(), image_.height(), image_.constBits()}, origin.x(), origin.y(),
                clientPixels.width(), clientPixels.height());
}
