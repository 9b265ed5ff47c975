// What a frame may leave out: walls that cannot show at all, runs of a material's walls, and the
// tests that prove a run or a wall leaves no pixel (outside the view, or behind walls that
// cover it nearer).
//
// A material's walls are cut into runs that keep the Walls order, each with the box that holds
// its corners; the drawing plays the runs of a material in order, or some walls of a run, and
// skips what is proven empty. What is skipped would have made no fragment, or only fragments
// that fail the depth test, so every pixel stays as drawing every wall makes it: ties in depth
// keep their order, and transparent walls blend over what they did. Pure geometry, no GL: the
// drawing hands in the matrices and the viewport it draws with (column-major, as GL keeps them).
//
// Units: scene units for corners and boxes, device pixels for the viewport, depths as GL's
// normalised device z (-1 at the near plane, 1 at the far one).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/uScena.h"

// Cutting: a run ends at this many walls, or before a wall that would stretch its box beyond
// this side. A box of the largest legal scene keeps its six faces in one run; a long floor is
// a run of its own.
inline constexpr std::size_t MostWallsInRun = 64;
inline constexpr double LongestRunSide = 6;  // scene units

// Per wall of the scene, whether a frame can show it. A wall with no material is never drawn. A
// wall whose corners are, as GL receives them (single precision, in the same order), those of a
// wall drawn before it (of an earlier material, or earlier in its own) makes the same fragments
// at the same depths later: the depth test (less) rejects every one, whatever either's material.
std::vector<bool> WallsThatCanShow(const TScene& scene);

// The walls of a material (matched by identity) that can show, in Walls order, cut into runs;
// their display lists are not made here.
std::vector<TWallRun> CutIntoRuns(const TScene& scene, const TMaterial& material,
                                  const std::vector<bool>& canShow);

using TMatrix = std::array<double, 16>;  // column-major, as glGetDoublev gives it

// A frame's projection, model-view transform and viewport, as the drawing sets them.
struct TView {
    TMatrix clip{};  // projection times model-view
    int width = 0, height = 0;
};

TView ViewOf(const TMatrix& projection, const TMatrix& modelView, int width, int height);

// True when no point of the box lies inside the view volume, by a margin: nothing in it can
// reach a pixel.
bool OutsideView(const TView& view, const TVertex& low, const TVertex& high);

// How far ahead of the eye the nearest corner of the box lies, along the view (negative behind
// it): an order for covering, nearest first.
double DistanceAhead(const TView& view, const TVertex& low, const TVertex& high);

// The depth of covering walls, coarsely: the screen in cells of CellSize pixels, each holding
// the farthest depth of one wall that covers the whole cell, or nothing. Which walls may cover
// is the drawing's to say: a wall already drawn (later fragments behind it fail the depth test,
// whatever was drawn in between), or, where nothing blends, any wall in view.
class TCoverage {
  public:
    static constexpr int CellSize = 16;  // pixels

    explicit TCoverage(const TView& view);

    // Takes a drawn wall in; walls that cross the near or far plane, fold over, or are too small
    // on screen to fill a cell add nothing.
    void AddWall(const TZed& wall);

    // True when every pixel the box could reach is covered by drawn walls nearer than all of
    // the box. A box that reaches the near plane is never hidden.
    bool Hides(const TVertex& low, const TVertex& high) const;
    // The same for one wall, of which only the part inside the view volume counts: also true
    // when no part of it is inside.
    bool HidesWall(const TZed& wall) const;

  private:
    bool CoveredNearer(double minX, double maxX, double minY, double maxY, double nearest) const;

    const TView& view_;
    int columns_, rows_;
    static constexpr double Uncovered = 2;  // beyond every depth a fragment can have
    std::vector<double> depth_;             // per cell
};
