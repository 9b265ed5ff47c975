// The walker: the scene window's camera state and the motion of one frame.
//
// The state is plain data owned by the scene window; UpdateMotion moves it by one frame
// against the scene's walls. Positions are kept negated, as the camera translation uses them:
// the walker's feet are at (-PosX, -PosY, -PosZ). World +y is up. Angles in degrees, speeds
// and steps per frame, lengths in scene units.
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

struct TCamera {
    uint8_t KeyFlags = 0;
    double PosX = 0, PosY = 0, PosZ = 0;  // negated world position of the feet
    double UhelX = 0;                     // pitch, positive tilts the view down
    double UhelY = 0;                     // yaw, positive turns the view towards +x
    double VSpeed = 0;                    // vertical speed, negative is up; 0 is standing
    bool Recentre = false;                // the next mouse move only records the position
    int32_t LastMouseX = 0, LastMouseY = 0;
};

// The user's settings as the walk uses them, copied when a scene opens.
struct TWalkerParams {
    double MouseSensX = 2.0;  // degrees of yaw per 10 pixels
    double MouseSensY = 1.0;  // degrees of pitch per 10 pixels
    double MouseInvX = 1.0;   // -1 inverts
    double MouseInvY = -1.0;
    double KeySpeed = 10;  // one step is KeySpeed / 50 units
};

// One frame of motion: standing up after a crouch, walking, falling and collision.
// Changes the position, VSpeed, scene.EyeHeight and fallStep.
void UpdateMotion(TCamera& camera, TScene& scene, double keySpeed, double& fallStep);

// Corrects newFeet against every wall of the scene; true when any wall was hit.
bool ResolveCollision(const TScene& scene, const TVertex& oldFeet, TVertex& newFeet);

// Whether the movement from -> to comes within 0.1 of the wall's plane or crosses it while
// point lies within the wall's rectangle.
bool WallHitX(const TVertex& point, const TVertex& from, const TVertex& to, const TZed& wall);
bool WallHitY(const TVertex& point, const TVertex& from, const TVertex& to, const TZed& wall);
bool WallHitZ(const TVertex& point, const TVertex& from, const TVertex& to, const TZed& wall);
