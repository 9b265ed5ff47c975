// The settings form frmSetup: the user's settings in controls, kept in "Setup.ini".
//
// The form's controls are the only store of the settings while the program runs; the scene
// window reads them through TSceneSettings when a scene opens (and the overlay switch at every
// frame). The file is read when the form is created and on "Storno", written on "OK"; the
// close box does neither. The file itself, its keys, its place (beside the executable while
// that folder is writable, else the user's configuration folder), the settings' initial
// values and ranges belong to window/UserSettings.h; this form only shows and edits them.
// Positions are pixels at 96 dots per inch.
#pragma once

#include <QDialog>
#include <string>

#include "window/SceneSettings.h"
#include "window/UserSettings.h"

class QCheckBox;
class QPushButton;
class QSlider;
class TSpinEdit;

class TfrmSetup : public QDialog, public TSceneSettings {
  public:
    // Runs FormCreate: the controls take their initial values, then "Setup.ini".
    explicit TfrmSetup(QWidget* parent = nullptr);

    // The named file's settings into the controls (ReadSettingsFile over Values()): a missing
    // key or a value that is no integer leaves its control as it is.
    void LoadSettings(const std::string& fileName);
    // The controls' settings into the named file (WriteSettingsFile). Throws AppError
    // "Unable to write to <file>" at the first key that cannot be written.
    void SaveSettings(const std::string& fileName);

    // What the controls hold, and the controls made to show the given settings.
    TUserSettings Values() const;
    void ShowValues(const TUserSettings& settings);

    int MouseSensitivityX() const override;
    int MouseSensitivityY() const override;
    bool InvertMouseX() const override;
    bool InvertMouseY() const override;
    int KeyboardSpeed() const override;
    int WindowWidth() const override;
    int WindowHeight() const override;
    bool ShowPosition() const override;

    QSlider* tbMysX;
    QSlider* tbMysY;
    QCheckBox* cbMysInvX;
    QCheckBox* cbMysInvY;
    QSlider* tbKlavCit;
    TSpinEdit* seGrafSirka;
    TSpinEdit* seGrafVyska;
    QCheckBox* cbShowPos;
    QPushButton* bbOk;
    QPushButton* bbStorno;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void FormCreate();
    void bbOkClick();
    void bbStornoClick();
};
