// The plan of a scene seen from above: where scene points fall on a page, `map`'s or a window's.
//
// Owns the layout of the page (plan area, margins for the coordinates, the legend column)
// and the mapping of scene x and z to page pixels: +x to the right and -z up, so that a
// walker at yaw 0, who looks along -z, looks up the page. Does no drawing and reads no file.
//
// Units: scene units (wall corners as the reader scaled them) in, page pixels out, y down.
#pragma once

#include <optional>

#include "scene/uScena.h"

// Room around the plan on the page of `map`: the coordinates stand in the margin, the legend
// in its column on the right.
inline constexpr int PageMargin = 56;
inline constexpr int LegendWidth = 300;

struct PageSize {
    int width = 0, height = 0;  // pixels
};

struct PlanPoint {
    double x = 0, y = 0;  // page pixels, y down
};

// The part of the x-z plane a plan shows.
struct PlanBounds {
    double minX = 0, maxX = 0, minZ = 0, maxZ = 0;
};

// The scene point (minX, minZ) lies at page pixel (left, top).
struct PlanFrame {
    double minX = 0, minZ = 0;
    double pixelsPerUnit = 1;
    double left = 0, top = 0;

    PlanPoint ToPage(double x, double z) const {
        return {left + (x - minX) * pixelsPerUnit, top + (z - minZ) * pixelsPerUnit};
    }
};

struct PlanLayout {
    int width = 0, height = 0;  // the whole page
    PlanFrame frame;
    double planWidth = 0, planHeight = 0;  // the plan area in pixels, from (frame.left, frame.top)
    int legendLeft = 0;                    // the legend column's left edge
};

// The page direction of a yaw: (sin yaw, -cos yaw), yaw in degrees.
PlanPoint YawDirection(double yawDegrees);

// The corners of all walls and the start position, with a border, and at least one unit each
// way so that a scene of one line still gets a plan.
PlanBounds SceneBounds(const TScene& scene);

// The page for the bounds: a given size is filled, the plan centred in the space the margins
// and the legend leave; without one, the page's longer side is DefaultMapSide. None when a
// given size is smaller than SmallestPlanPage.
inline constexpr int DefaultMapSide = 1024;
std::optional<PlanLayout> LayOutPlan(const PlanBounds& bounds, std::optional<PageSize> size,
                                     int legendHeight);
PageSize SmallestPlanPage();
