// What the scene window reads of the user's settings.
//
// The settings form's controls are the only store of the settings; the scene window reads
// them when a scene opens, and the overlay switch at every frame. This interface is that
// reading, so the window does not depend on the form and tests can hand it plain values.
// TWalkerParams is those settings as the walk uses them; WalkerParamsFrom is the one place
// that converts them.
#pragma once

class TSceneSettings {
  public:
    virtual ~TSceneSettings() = default;
    virtual int MysX() const = 0;  // horizontal mouse sensitivity, 0..40
    virtual int MysY() const = 0;  // vertical mouse sensitivity, 0..40
    virtual bool MysInvX() const = 0;
    virtual bool MysInvY() const = 0;
    virtual int KlavCit() const = 0;    // keyboard speed, 1..40
    virtual int GrafSirka() const = 0;  // scene window width in pixels
    virtual int GrafVyska() const = 0;  // scene window height in pixels
    virtual bool ShowPos() const = 0;   // position overlay
};

// Plain values with the settings' initial values.
class TFixedSceneSettings : public TSceneSettings {
  public:
    int mysX = 4, mysY = 2;
    bool mysInvX = false, mysInvY = true;
    int klavCit = 10;
    int grafSirka = 640, grafVyska = 480;
    bool showPos = true;

    int MysX() const override { return mysX; }
    int MysY() const override { return mysY; }
    bool MysInvX() const override { return mysInvX; }
    bool MysInvY() const override { return mysInvY; }
    int KlavCit() const override { return klavCit; }
    int GrafSirka() const override { return grafSirka; }
    int GrafVyska() const override { return grafVyska; }
    bool ShowPos() const override { return showPos; }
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
    params.MouseSensX = settings.MysX() / 2.0;
    params.MouseSensY = settings.MysY() / 2.0;
    params.MouseInvY = settings.MysInvY() ? -1.0 : 1.0;
    params.MouseInvX = settings.MysInvX() ? -1.0 : 1.0;
    params.KeySpeed = settings.KlavCit();
    return params;
}
