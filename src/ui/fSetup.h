// The settings form frmSetup and the settings file "Setup.ini": beside the executable while
// that folder is writable, else in the user's configuration folder (SettingsFolder).
//
// The form's controls are the only store of the settings while the program runs; the scene
// window reads them through TSceneSettings when a scene opens (and the overlay switch at every
// frame). The file is read when the form is created and on "Storno", written on "OK"; the
// close box does neither. Positions are pixels at 96 dots per inch.
#pragma once

#include <QDialog>
#include <string>

#include "window/SceneSettings.h"

class QCheckBox;
class QPushButton;
class QSlider;
class TSpinEdit;

// The settings file's full name, formed anew for every read and write.
std::string SettingsFileName();

class TfrmSetup : public QDialog, public TSceneSettings {
  public:
    // Runs FormCreate: the controls take their initial values, then "Setup.ini".
    explicit TfrmSetup(QWidget* parent = nullptr);

    // The eight settings in the file's order, from the named file into the controls; a
    // missing key or a value that is no integer leaves its control as it is.
    void LoadSettings(const std::string& fileName);
    // All eight settings from the controls into the named file. Throws AppError
    // "Unable to write to <file>" at the first key that cannot be written.
    void SaveSettings(const std::string& fileName);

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
