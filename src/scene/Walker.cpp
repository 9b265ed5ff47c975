// The walker's motion of one frame and its collision with the walls.
#include "scene/Walker.h"

#include <algorithm>
#include <cmath>

namespace {

using Axis = double TVertex::*;

TVertex HeadOf(const TVertex& feet, double eyeHeight) {
    return {feet.x, feet.y + eyeHeight, feet.z};
}

// The movement from c to d along the wall's normal crosses the plane b, or ends within the
// margin of it, coming from either side. Starting in the plane is no crossing.
bool CrossesPlane(double b, double c, double d) {
    return (b > c && d >= b - CollisionMargin) || (b < c && d <= b + CollisionMargin);
}

// Both bounds included, in whichever order the corners give them.
bool InRange(double value, double end1, double end2) {
    return std::min(end1, end2) <= value && value <= std::max(end1, end2);
}

// Whether point lies within the wall's rectangle, seen across the wall. The extent is taken
// between P1 and whichever of P2 and P3 differs from it along First, so a wall whose corners
// run round its edge gives its full rectangle either way. P4 is never read.
template <Axis First, Axis Second>
bool InExtent(const TVertex& point, const TZed& wall) {
    const bool firstAlongP3 = wall.P1.*First == wall.P2.*First;
    const TVertex& firstEnd = firstAlongP3 ? wall.P3 : wall.P2;
    const TVertex& secondEnd = firstAlongP3 ? wall.P2 : wall.P3;
    return InRange(point.*First, wall.P1.*First, firstEnd.*First) &&
           InRange(point.*Second, wall.P1.*Second, secondEnd.*Second);
}

template <Axis Normal, Axis First, Axis Second>
bool WallHit(const TVertex& point, const TVertex& from, const TVertex& to, const TZed& wall) {
    return CrossesPlane(wall.P1.*Normal, from.*Normal, to.*Normal) &&
           InExtent<First, Second>(point, wall);
}

// Tests 1 to 4 of a side wall: the feet's and the head's movements (old feet to new feet,
// old head to new head), each with the extent at its start and at its end. The head moves
// sideways with the feet, so the four share one crossing, tested once: most walls are not
// near the walker, and this keeps a frame over the largest scenes cheap.
template <Axis Normal, Axis First, Axis Second>
bool SideWallHit(const TZed& wall, const TVertex& oldFeet, const TVertex& newFeet,
                 const TVertex& oldHead, const TVertex& newHead) {
    if (!CrossesPlane(wall.P1.*Normal, oldFeet.*Normal, newFeet.*Normal)) return false;
    return InExtent<First, Second>(oldFeet, wall) || InExtent<First, Second>(newFeet, wall) ||
           InExtent<First, Second>(oldHead, wall) || InExtent<First, Second>(newHead, wall);
}

// Tests 1 to 4 of a floor or ceiling. Feet and head share their horizontal position, so the
// feet's and the head's tests share the two extents.
bool FloorHit(const TZed& wall, const TVertex& oldFeet, const TVertex& newFeet,
              const TVertex& oldHead, const TVertex& newHead) {
    const double plane = wall.P1.y;
    if (!CrossesPlane(plane, oldFeet.y, newFeet.y) && !CrossesPlane(plane, oldHead.y, newHead.y))
        return false;
    return InExtent<&TVertex::z, &TVertex::x>(oldFeet, wall) ||
           InExtent<&TVertex::z, &TVertex::x>(newFeet, wall);
}

// Stands the walker up when the crouch key is no longer held and there is room for his head.
void StandUpIfRoom(TWalker& walker, const TScene& scene, const TVertex& oldFeet) {
    if ((walker.KeyFlags & KeyCrouch) || walker.EyeHeight == scene.StandHeight) return;
    walker.EyeHeight = scene.StandHeight;
    TVertex unmoved = oldFeet;
    if (ResolveCollision(scene, walker.EyeHeight, oldFeet, unmoved))
        walker.EyeHeight = scene.CrouchHeight;
}

// One step for each held movement key, on the negated position, z before x. Each entry is
// the sine times keySpeed, divided by the step divisor, in that order: the stopping points
// of a walk depend on the last bits.
void Walk(TWalker& walker, double keySpeed) {
    const double a = walker.UhelY;
    const double s = std::sin(a * DegToRad);
    const double c = -std::sin((a - 90) * DegToRad);  // cos a
    const uint8_t flags = walker.KeyFlags;
    if (flags & KeyForward) {
        walker.PosZ = walker.PosZ + c * keySpeed / StepDivisor;
        walker.PosX = walker.PosX - s * keySpeed / StepDivisor;
    }
    if (flags & KeyBack) {
        walker.PosZ = walker.PosZ - c * keySpeed / StepDivisor;
        walker.PosX = walker.PosX + s * keySpeed / StepDivisor;
    }
    if (flags & KeyLeft) {
        walker.PosZ = walker.PosZ + s * keySpeed / StepDivisor;
        walker.PosX = walker.PosX + c * keySpeed / StepDivisor;
    }
    if (flags & KeyRight) {
        walker.PosZ = walker.PosZ - s * keySpeed / StepDivisor;
        walker.PosX = walker.PosX - c * keySpeed / StepDivisor;
    }
}

}  // namespace

TWalker WalkerAtStart(const TScene& scene, double fallStep) {
    TWalker walker;
    PlaceFeet(walker, scene.StartPos);
    walker.UhelX = scene.StartPitch;
    walker.UhelY = scene.StartYaw;
    walker.EyeHeight = scene.StandHeight;
    walker.FallStep = fallStep;
    return walker;
}

void CarryWalkerOver(TWalker& walker, const TScene& from, const TScene& to) {
    walker.EyeHeight = walker.EyeHeight == from.StandHeight ? to.StandHeight : to.CrouchHeight;
}

TVertex FeetOf(const TWalker& walker) {
    return {-walker.PosX, -walker.PosY, -walker.PosZ};
}

void PlaceFeet(TWalker& walker, const TVertex& feet) {
    walker.PosX = -feet.x;
    walker.PosY = -feet.y;
    walker.PosZ = -feet.z;
}

bool WallHitX(const TVertex& point, const TVertex& from, const TVertex& to, const TZed& wall) {
    return WallHit<&TVertex::x, &TVertex::y, &TVertex::z>(point, from, to, wall);
}

bool WallHitY(const TVertex& point, const TVertex& from, const TVertex& to, const TZed& wall) {
    return WallHit<&TVertex::y, &TVertex::z, &TVertex::x>(point, from, to, wall);
}

bool WallHitZ(const TVertex& point, const TVertex& from, const TVertex& to, const TZed& wall) {
    return WallHit<&TVertex::z, &TVertex::y, &TVertex::x>(point, from, to, wall);
}

bool ResolveCollision(const TScene& scene, double eyeHeight, const TVertex& oldFeet,
                      TVertex& newFeet) {
    const TVertex oldHead = HeadOf(oldFeet, eyeHeight);
    TVertex newHead = HeadOf(newFeet, eyeHeight);
    bool hit = false;
    for (const TZed& wall : scene.Walls) {
        if (wall.Material == nullptr || wall.Material->Passable) continue;
        switch (wall.Plane) {
            case PlaneX:
                if (SideWallHit<&TVertex::x, &TVertex::y, &TVertex::z>(wall, oldFeet, newFeet,
                                                                       oldHead, newHead)) {
                    newFeet.x = newHead.x = oldFeet.x;
                    hit = true;
                }
                break;
            case PlaneZ:
                if (SideWallHit<&TVertex::z, &TVertex::y, &TVertex::x>(wall, oldFeet, newFeet,
                                                                       oldHead, newHead)) {
                    newFeet.z = newHead.z = oldFeet.z;
                    hit = true;
                }
                break;
            case PlaneY:
                if (FloorHit(wall, oldFeet, newFeet, oldHead, newHead)) {
                    newFeet.y = oldFeet.y;
                    newHead.y = oldHead.y;
                    hit = true;
                }
                // A floor or ceiling between the new feet and head leaves no room there.
                if (WallHitY(newHead, newHead, newFeet, wall)) {
                    newFeet = oldFeet;
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return hit;
}

void UpdateMotion(TWalker& walker, const TScene& scene, double keySpeed) {
    const TVertex oldFeet = FeetOf(walker);
    StandUpIfRoom(walker, scene, oldFeet);
    Walk(walker, keySpeed);
    walker.PosY = walker.PosY + walker.FallStep;

    TVertex newFeet = FeetOf(walker);
    if (ResolveCollision(scene, walker.EyeHeight, oldFeet, newFeet)) PlaceFeet(walker, newFeet);

    // A frame that leaves the height as it was counts as standing: on a floor, under a
    // ceiling, at the top of a jump or after a cancelled move.
    if (-walker.PosY != oldFeet.y) {
        walker.VSpeed = walker.VSpeed + Gravity;
        walker.FallStep = FallStepPerVSpeed * walker.VSpeed;
    } else {
        walker.FallStep = RestingFallStep;
        walker.VSpeed = 0;
    }
}

bool FloorCovers(const TZed& floor, double x, double z) {
    return InExtent<&TVertex::z, &TVertex::x>(TVertex{x, floor.P1.y, z}, floor);
}
