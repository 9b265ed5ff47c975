// The walker: his state in one plain value, his place at the start, and the motion of one frame.
//
// TWalker is everything a walk changes between frames: the scene window's camera state (held
// keys, position, view angles, vertical speed), the eye height and FallStep. The scene beside
// it is only read. The window owns the walker; the key and mouse rules that change it are in
// window/WalkerInput, the user's settings (TWalkerParams) in window/SceneSettings. Positions
// are kept negated, as the camera translation uses them: the walker's feet are at (-PosX,
// -PosY, -PosZ). World +y is up. Angles in degrees, speeds and steps per frame, lengths in
// scene units. "Uhel" is Czech for angle: UhelX is the pitch (the scene's StartPitch), UhelY
// the yaw (StartYaw).
#pragma once

#include <cstdint>

#include "uScena.h"

// The tuning of the walk. Steps and speeds are per frame, so they set the pace together with
// the frame rate.
inline constexpr double StepDivisor = 50;          // one step is KeySpeed / StepDivisor units
inline constexpr double Gravity = 0.0005;          // VSpeed gained in each frame of a fall
inline constexpr double FallStepPerVSpeed = 10;    // FallStep = FallStepPerVSpeed * VSpeed
inline constexpr double RestingFallStep = 0.0005;  // the push down that a floor takes back
inline constexpr double CollisionMargin = 0.1;     // nearest approach to a wall's plane
inline constexpr double DegToRad = 3.14159265358979323846 / 180;

// Movement keys held, in KeyFlags.
enum : uint8_t {
    KeyForward = 1,
    KeyBack = 2,
    KeyLeft = 4,
    KeyRight = 8,
    KeyCrouch = 16,
};

struct TWalker {
    uint8_t KeyFlags = 0;
    double PosX = 0, PosY = 0, PosZ = 0;  // negated world position of the feet
    double UhelX = 0;                     // pitch, positive tilts the view down
    double UhelY = 0;                     // yaw, positive turns the view towards +x
    double VSpeed = 0;                    // vertical speed, negative is up; 0 is standing
    double EyeHeight = 0;                 // above the feet: the scene's StandHeight or CrouchHeight
    // The vertical displacement of the next frame, positive down. It outlives a walk: the
    // program starts with 0 and a new scene does not reset it (see WalkerAtStart).
    double FallStep = 0;

    bool operator==(const TWalker&) const = default;
};

// The walker as a walk begins: feet at the scene's start, its start angles, standing with
// the scene's standing eye height, no key held, VSpeed 0; fallStep is the one the last walk
// left (0 at program start).
TWalker WalkerAtStart(const TScene& scene, double fallStep);

// The walker of a scene replaced under him (a reload): he keeps his place, angles, speed,
// held keys and fall step, and his eye takes the new scene's height for his posture.
void CarryWalkerOver(TWalker& walker, const TScene& from, const TScene& to);

// The world position of the feet, and putting them there (nothing else changes).
TVertex FeetOf(const TWalker& walker);
void PlaceFeet(TWalker& walker, const TVertex& feet);

// One frame of motion: standing up after a crouch, walking, falling and collision.
// Changes the position, VSpeed, EyeHeight and FallStep.
void UpdateMotion(TWalker& walker, const TScene& scene, double keySpeed);

// Corrects newFeet against every wall of the scene for a walker whose eye is eyeHeight above
// his feet; true when any wall was hit.
bool ResolveCollision(const TScene& scene, double eyeHeight, const TVertex& oldFeet,
                      TVertex& newFeet);

// Whether a floor or ceiling (a wall in PlaneY) lies over or under the point (x, z) as the
// walker's collision takes it: within the rectangle its corners P1 to P3 span, edges included.
// The one answer to "does this floor cover that point", for the tools too.
bool FloorCovers(const TZed& floor, double x, double z);

// Whether the movement from -> to comes within 0.1 of the wall's plane or crosses it while
// point lies within the wall's rectangle.
bool WallHitX(const TVertex& point, const TVertex& from, const TVertex& to, const TZed& wall);
bool WallHitY(const TVertex& point, const TVertex& from, const TVertex& to, const TZed& wall);
bool WallHitZ(const TVertex& point, const TVertex& from, const TVertex& to, const TZed& wall);
