// The position overlay: the walker's angles and position written over the frame, as the
// window's canvas writes text, scaled by the window's device pixel ratio.
//
// Owns the overlay's lines, their layout and the painted image, which is kept while the lines
// and the ratio stay the same. Puts it on the frame through the GL backend's blit; the scene
// window decides when. Units: the offsets, the line step and the font are in logical pixels
// (client pixels at ratio 1) and become ratio times as many device pixels on the frame.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "scene/Walker.h"

// The overlay's five lines for a walker: the angles and the stored, negated position.
std::array<std::string, 5> OverlayLines(const TWalker& walker);

// Where the overlay's top-left corner lies on the frame, in device pixels.
QPoint OverlayOrigin(qreal ratio);

// The lines in the default GUI font, window-text colour on an opaque white cell each, later
// lines over earlier ones where the font is taller than the line step; transparent where no
// cell is. RGBA, bottom row first (as the blit reads it), ratio times the logical size.
QImage PaintOverlay(std::span<const std::string> lines, qreal ratio);

class TOverlay {
  public:
    // Lays the lines over the frame being drawn (context current), whose client area is
    // clientPixels device pixels.
    void Draw(std::span<const std::string> lines, qreal ratio, QSize clientPixels);

  private:
    std::vector<std::string> lines_;
    qreal ratio_ = 0;
    QImage image_;
};
