/*
 * Builds the settings dialog and moves values between its controls, the settings file and the
 * scene's queries. Values() and ShowValues() are the two bridges: loading reads the file over what
 * the controls hold and shows the result, saving collects the controls and writes them. The
 * getters ask the controls directly, so an edit counts at once, before it is saved. The controls
 * must therefore all exist before the first load, which ends the constructor.
 */
#include "ui/fSetup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "platform/Messages.h"
#include "platform/Paths.h"
#include "ui/FormLook.h"
#include "ui/SpinEdit.h"

namespace {

// Children of the group are placed relative to its corner, not the form's: the first track bar at
// (71, 16) in a group at (16, 13) lands at (87, 29) on the form.
QGroupBox* MakeGroup(QWidget* form, const QString& caption, QRect geometry) {
    auto* group = new QGroupBox(caption, form);
    group->setGeometry(geometry);
    return group;
}

void MakeLabel(QWidget* parent, const QString& caption, int left, int top) {
    auto* label = new QLabel(caption, parent);
    label->move(left, top);
    label->adjustSize();
}

// A track bar with a tick at every value; arrows step 1, Page Up and Page Down 2.
QSlider* MakeTrackBar(QWidget* parent, int left, int top, int TUserSettings::*setting) {
    // The member pointer names one setting and serves twice: it finds the row with the range here
    // and picks the initial value out of a default TUserSettings below.
    const TSettingKey& row = SettingKeyOf(setting);
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setGeometry(left, top, 150, 33);
    // The range goes in before the value, because a new QSlider runs from 0 to 99 and would cut a
    // larger value to 99.
    bar->setRange(row.minimum, row.maximum);
    bar->setValue(TUserSettings().*setting);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(1);
    bar->setSingleStep(1);
    bar->setPageStep(2);
    return bar;
}

// The caption is kept whole where the toolkit's font is wider than the designed box.
QCheckBox* MakeCheckBox(QWidget* parent, const QString& caption, int left, int top, int width,
                        bool TUserSettings::*setting) {
    auto* box = new QCheckBox(caption, parent);
    box->setGeometry(left, top, std::max(width, box->sizeHint().width()), 17);
    box->setChecked(TUserSettings().*setting);
    return box;
}

TSpinEdit* MakeSpinEdit(QWidget* parent, int left, int top, int TUserSettings::*setting) {
    const TSettingKey& row = SettingKeyOf(setting);
    // The constructor of TSpinEdit clamps the initial value to the same row's range.
    auto* edit = new TSpinEdit(row.minimum, row.maximum, TUserSettings().*setting, parent);
    edit->setGeometry(left, top, 53, 22);
    return edit;
}

}  // namespace

TfrmSetup::TfrmSetup(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Nastavení");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Set before any child is made: labels and check boxes measure themselves with the font they
    // inherit, and their sizes are not worked out again later.
    setFont(DialogFont());
    setFixedSize(430, 271);

    QGroupBox* mys = MakeGroup(this, "Myš", {16, 13, 233, 138});
    MakeLabel(mys, "Citlivost X:", 12, 26);
    tbMysX = MakeTrackBar(mys, 71, 16, &TUserSettings::mouseSensitivityX);
    MakeLabel(mys, "Citlivost Y:", 12, 60);
    tbMysY = MakeTrackBar(mys, 71, 50, &TUserSettings::mouseSensitivityY);
    cbMysInvX = MakeCheckBox(mys, "Invertovat na ose X", 8, 90, 125, &TUserSettings::invertMouseX);
    cbMysInvY = MakeCheckBox(mys, "Invertovat na ose Y", 8, 110, 125, &TUserSettings::invertMouseY);

    QGroupBox* klavesnice = MakeGroup(this, "Klávesnice", {16, 159, 233, 65});
    MakeLabel(klavesnice, "Citlivost:", 12, 29);
    tbKlavCit = MakeTrackBar(klavesnice, 71, 21, &TUserSettings::keyboardSpeed);

    QGroupBox* grafika = MakeGroup(this, "Grafika", {260, 13, 154, 138});
    MakeLabel(grafika, "Rozměry okna:", 12, 26);
    MakeLabel(grafika, "Šířka:", 24, 61);
    seGrafSirka = MakeSpinEdit(grafika, 60, 56, &TUserSettings::windowWidth);
    MakeLabel(grafika, "Výška:", 24, 94);
    seGrafVyska = MakeSpinEdit(grafika, 60, 89, &TUserSettings::windowHeight);

    QGroupBox* dalsi = MakeGroup(this, "Další nastavení", {260, 159, 154, 65});
    cbShowPos = MakeCheckBox(dalsi, "Ukazovat polohu", 24, 28, 113, &TUserSettings::showPosition);

    bbOk = new QPushButton(this);
    bbOk->setGeometry(260, 235, 75, 25);
    MakeOkButton(*bbOk);
    bbStorno = new QPushButton(this);
    bbStorno->setGeometry(339, 235, 75, 25);
    MakeCancelButton(*bbStorno);

    // Follows the settings' order of use, not of creation: both inversion boxes come between the
    // two mouse track bars. The table can be built only once all ten controls exist.
    QWidget* tabOrder[] = {tbMysX,      cbMysInvX, cbMysInvY, tbMysY, seGrafSirka,
                           seGrafVyska, tbKlavCit, cbShowPos, bbOk,   bbStorno};
    // Links neighbours pair by pair, so ten controls need nine calls; i + 1 stops the loop before
    // it reads past the end.
    for (size_t i = 0; i + 1 < std::size(tabOrder); ++i) {
        setTabOrder(tabOrder[i], tabOrder[i + 1]);
    }
    tbMysX->setFocus();

    // The result is set before the handler runs, so a failed write still closes as "OK".
    connect(bbOk, &QPushButton::clicked, this, [this] {
        setResult(Accepted);
        RunReportingErrors([this] { bbOkClick(); });
        // Closes the form after the handler has returned, so a failure is reported while the form
        // is still open.
        done(Accepted);
    });
    connect(bbStorno, &QPushButton::clicked, this, [this] {
        setResult(Rejected);
        RunReportingErrors([this] { bbStornoClick(); });
        done(Rejected);
    });

    // Has to come last, since loading reads and sets every settings control through its pointer.
    FormCreate();
}

void TfrmSetup::FormCreate() {
    LoadSettings(SettingsFileName());
}

void TfrmSetup::bbOkClick() {
    // The user's configuration folder may not exist yet. Where it cannot be made, the first
    // write fails and reports the file as any failed write does.
    MakeUserFolder(SettingsFolder());
    SaveSettings(SettingsFileName());
}

void TfrmSetup::bbStornoClick() {
    LoadSettings(SettingsFileName());
}

void TfrmSetup::LoadSettings(const std::string& fileName) {
    // Values() supplies what the file leaves out. On the first load the controls still hold the
    // initial values, so a missing key takes its initial value; on a later load it keeps what the
    // control shows.
    ShowValues(ReadSettingsFile(fileName, Values()));
}

void TfrmSetup::SaveSettings(const std::string& fileName) {
    // Writes the controls' state at the moment of the call, with typed sizes already brought into
    // range.
    WriteSettingsFile(fileName, Values());
}

// A new setting needs a line here and one in ShowValues(). If it is left out here, the result
// carries its initial value whatever the control shows.
TUserSettings TfrmSetup::Values() const {
    TUserSettings settings;
    settings.mouseSensitivityX = tbMysX->value();
    settings.mouseSensitivityY = tbMysY->value();
    settings.invertMouseX = cbMysInvX->isChecked();
    settings.invertMouseY = cbMysInvY->isChecked();
    settings.keyboardSpeed = tbKlavCit->value();
    // Value() turns a half-typed size into a usable one, so an empty width is returned as the
    // field's minimum.
    settings.windowWidth = seGrafSirka->Value();
    settings.windowHeight = seGrafVyska->Value();
    settings.showPosition = cbShowPos->isChecked();
    return settings;
}

// Each slider and number field limits what it is given to its own range, so Values() afterwards
// can differ from the settings passed in: a width above the maximum comes back as the maximum.
void TfrmSetup::ShowValues(const TUserSettings& settings) {
    tbMysX->setValue(settings.mouseSensitivityX);
    tbMysY->setValue(settings.mouseSensitivityY);
    cbMysInvX->setChecked(settings.invertMouseX);
    cbMysInvY->setChecked(settings.invertMouseY);
    tbKlavCit->setValue(settings.keyboardSpeed);
    seGrafSirka->SetValue(settings.windowWidth);
    seGrafVyska->SetValue(settings.windowHeight);
    cbShowPos->setChecked(settings.showPosition);
}

// This and the getters below read the live control, not the file. Edits left behind by the close
// box therefore stay in force for the next reader, although they were not written.
int TfrmSetup::MouseSensitivityX() const {
    return tbMysX->value();
}
int TfrmSetup::MouseSensitivityY() const {
    return tbMysY->value();
}
bool TfrmSetup::InvertMouseX() const {
    return cbMysInvX->isChecked();
}
bool TfrmSetup::InvertMouseY() const {
    return cbMysInvY->isChecked();
}
int TfrmSetup::KeyboardSpeed() const {
    return tbKlavCit->value();
}
// Parses the field's text on each call, so the result is in range even while the text is no
// number.
int TfrmSetup::WindowWidth() const {
    return seGrafSirka->Value();
}
int TfrmSetup::WindowHeight() const {
    return seGrafVyska->Value();
}
bool TfrmSetup::ShowPosition() const {
    return cbShowPos->isChecked();
}

void TfrmSetup::showEvent(QShowEvent* event) {
    CentreOnScreen(*this);
    QDialog::showEvent(event);
}

void TfrmSetup::keyPressEvent(QKeyEvent* event) {
    // Esc presses "Storno", which reads the file back; the close box only closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        bbStorno->click();
        // Stops here because QDialog's own handling of Esc would reject the dialog a second time.
        return;
    }
    QDialog::keyPressEvent(event);
}
