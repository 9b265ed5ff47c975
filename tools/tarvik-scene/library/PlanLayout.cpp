// The page of a plan: where scene points fall on it.
#include "library/PlanLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int LegendGap = 24;    // between the plan's right margin and the legend
constexpr int MinPlanSide = 16;  // a given size must leave this much for the plan
// The horizontal room the page takes beside the plan.
constexpr int BesidePlan = 2 * PageMargin + LegendGap + LegendWidth;

}  // namespace

PlanPoint YawDirection(double yawDegrees) {
    const double radians = yawDegrees * std::numbers::pi / 180;
    return {std::sin(radians), -std::cos(radians)};
}

PlanBounds SceneBounds(const TScene& scene) {
    const TVertex& start = scene.StartPos;
    PlanBounds bounds{start.x, start.x, start.z, start.z};
    for (const TZed& wall : scene.Walls)
        for (const TVertex* corner : {&wall.P1, &wall.P2, &wall.P3, &wall.P4}) {
            if (!std::isfinite(corner->x) || !std::isfinite(corner->z)) continue;
            bounds.minX = std::min(bounds.minX, corner->x);
            bounds.maxX = std::max(bounds.maxX, corner->x);
            bounds.minZ = std::min(bounds.minZ, corner->z);
            bounds.maxZ = std::max(bounds.maxZ, corner->z);
        }
    const auto widen = [](double& low, double& high) {
        const double border = std::max(0.5, (high - low) * 0.04);
        low -= border;
        high += border;
    };
    widen(bounds.minX, bounds.maxX);
    widen(bounds.minZ, bounds.maxZ);
    return bounds;
}

PageSize SmallestPlanPage() {
    return {BesidePlan + MinPlanSide, 2 * PageMargin + MinPlanSide};
}

std::optional<PlanLayout> LayOutPlan(const PlanBounds& bounds, std::optional<PageSize> size,
                                     int legendHeight) {
    const double spanX = bounds.maxX - bounds.minX, spanZ = bounds.maxZ - bounds.minZ;
    const int room = size ? size->width : DefaultMapSide;
    const int roomHeight = size ? size->height : DefaultMapSide;
    const double availableX = room - BesidePlan, availableZ = roomHeight - 2 * PageMargin;
    if (availableX < MinPlanSide || availableZ < MinPlanSide) return std::nullopt;

    PlanLayout layout;
    const double scale = std::min(availableX / spanX, availableZ / spanZ);
    layout.planWidth = spanX * scale;
    layout.planHeight = spanZ * scale;
    if (size) {
        layout.width = size->width;
        layout.height = size->height;
    } else {
        // The side that set the scale comes out at DefaultMapSide, not one pixel over.
        const auto whole = [](double pixels) { return int(std::ceil(pixels - 1e-6)); };
        layout.width = whole(layout.planWidth) + BesidePlan;
        layout.height = std::max(whole(layout.planHeight), legendHeight) + 2 * PageMargin;
    }
    // Centred in the room the margins and the legend leave.
    const double left = PageMargin + (availableX - layout.planWidth) / 2;
    const double top = PageMargin + (layout.height - 2 * PageMargin - layout.planHeight) / 2;
    layout.frame = {bounds.minX, bounds.minZ, scale, left, top};
    layout.legendLeft = layout.width - LegendWidth;
    return layout;
}
