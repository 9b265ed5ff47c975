// What the scene window reads of the user's settings.
//
// The settings form's controls are the store of the settings while the program runs; the
// scene window reads them when a scene opens, and the overlay switch at every frame. This
// interface is that reading, so the window does not depend on the form and tests and
// tarvik-scene can hand it a plain TUserSettings (window/UserSettings.h) instead.
// TWalkerParams is those settings as the walk uses them; WalkerParamsFrom is the one place
// that converts them.
#pragma once

#include "window/UserSettings.h"

// Our own interface, in English; each value comes from the settings form's control named
// after it in Czech (Mys = mouse, Klav = keyboard, Graf = graphics window), within the range
// SettingKeys gives it.
class TSceneSettings {
  public:
    virtual ~TSceneSettings() = default;
    virtual int MouseSensitivityX() const = 0;  // tbMysX: horizontal mouse sensitivity
    virtual int MouseSensitivityY() const = 0;  // tbMysY: vertical mouse sensitivity
    virtual bool InvertMouseX() const = 0;      // cbMysInvX
    virtual bool InvertMouseY() const = 0;      // cbMysInvY
    virtual int KeyboardSpeed() const = 0;      // tbKlavCit: keyboard walking speed
    virtual int WindowWidth() const = 0;        // seGrafSirka: scene window width in pixels
    virtual int WindowHeight() const = 0;       // seGrafVyska: scene window height in pixels
    virtual bool ShowPosition() const = 0;      // cbShowPos: the position overlay
};

// A plain TUserSettings read by the window: the initial values unless given others.
class TFixedSceneSettings : public TSceneSettings, public TUserSettings {
  public:
    TFixedSceneSettings() = default;
    explicit TFixedSceneSettings(const TUserSettings& settings) : TUserSettings(settings) {}

    int MouseSensitivityX() const override { return mouseSensitivityX; }
    int MouseSensitivityY() const override { return mouseSensitivityY; }
    bool InvertMouseX() const override { return invertMouseX; }
    bool InvertMouseY() const override { return invertMouseY; }
    int KeyboardSpeed() const override { return keyboardSpeed; }
    int WindowWidth() const override { return windowWidth; }
    int WindowHeight() const override { return windowHeight; }
    bool ShowPosition() const override { return showPosition; }
};

// The user's settings as the walk uses them, made when a scene opens.
struct TWalkerParams {
    double MouseSensX = 0;  // degrees of yaw per 10 pixels
    double MouseSensY = 0;  // degrees of pitch per 10 pixels
    double MouseInvX = 1;   // -1 inverts
    double MouseInvY = 1;
    double KeySpeed = 0;  // one step is KeySpeed / 50 units
};

// The sensitivities are the track bars' positions halved; a checked inversion is -1.
inline TWalkerParams WalkerParamsFrom(const TSceneSettings& settings) {
    TWalkerParams params;
    params.MouseSensX = settings.MouseSensitivityX() / 2.0;
    params.MouseSensY = settings.MouseSensitivityY() / 2.0;
    params.MouseInvY = settings.InvertMouseY() ? -1.0 : 1.0;
    params.MouseInvX = settings.InvertMouseX() ? -1.0 : 1.0;
    params.KeySpeed = settings.KeyboardSpeed();
    return params;
}
