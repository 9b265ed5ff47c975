// What the scene window reads of the user's settings.
//
// The settings form's controls are the only store of the settings; the scene window reads
// them when a scene opens, and the overlay switch at every frame. This interface is that
// reading, so the window does not depend on the form and tests can hand it plain values.
#pragma once

class TSceneSettings {
public:
    virtual ~TSceneSettings() = default;
    virtual int MysX() const = 0;        // horizontal mouse sensitivity, 0..40
    virtual int MysY() const = 0;        // vertical mouse sensitivity, 0..40
    virtual bool MysInvX() const = 0;
    virtual bool MysInvY() const = 0;
    virtual int KlavCit() const = 0;     // keyboard speed, 1..40
    virtual int GrafSirka() const = 0;   // scene window width in pixels
    virtual int GrafVyska() const = 0;   // scene window height in pixels
    virtual bool ShowPos() const = 0;    // position overlay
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
