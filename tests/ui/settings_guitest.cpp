// The settings form and Setup.ini: reading, clamping, writing, OK / Storno / close box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <functional>
#include <sstream>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"
#include "ui/SpinEdit.h"
#include "ui/fSetup.h"

namespace {

// The carriage return is cut off before the test for emptiness, so a blank line ending in CR LF
// counts as blank too. Comparisons made through this function therefore say nothing about line
// ends or blank lines.
std::vector<std::string> NonBlankLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// A settings form whose executable folder is a fresh scratch folder without Setup.ini.
class SetupForm : public testing::Test {
  protected:
    SetupForm() {
        // The folder has to be set before the form is made, because the form reads Setup.ini from
        // there while it is being constructed.
        SetExecutableFolder(dir.folder());
        form = std::make_unique<TfrmSetup>();
    }
    ~SetupForm() override { SetExecutableFolder(previousFolder); }

    // folder() ends with a separator, so the file name is simply appended.
    std::string IniPath() const { return dir.folder() + "Setup.ini"; }

    std::string previousFolder = ExecutableFolder();
    ScopedTempDir dir;
    // Declared after `dir`, so it is destroyed first and the form is gone before its scratch
    // folder.
    std::unique_ptr<TfrmSetup> form;
};

// The eight settings as the scene window reads them.
std::vector<int> Values(const TSceneSettings& s) {
    // Takes the common interface, so a form and settings read from a file can be compared as equal
    // lists. The switches become 0 or 1. Expected lists in the tests must keep this order.
    return {s.MouseSensitivityX(), s.MouseSensitivityY(), s.InvertMouseX(), s.InvertMouseY(),
            s.KeyboardSpeed(),     s.WindowWidth(),       s.WindowHeight(), s.ShowPosition()};
}

// In the order of Values. Tests that change a few settings expect the remaining ones to keep these
// numbers.
const std::vector<int> InitialValues = {4, 2, false, true, 10, 640, 480, true};

}  // namespace

TEST_F(SetupForm, WithoutAFileTheInitialValuesStandAndNoFileIsCreated) {
    EXPECT_EQ(Values(*form), InitialValues);
    EXPECT_FALSE(std::filesystem::exists(IniPath()));
}

TEST_F(SetupForm, ValuesAreClampedAndNonIntegersLeaveTheControl) {
    struct Case {
        const char* file;  // Setup.ini's text
        const char* what;  // the control
        int before;        // set into the control before the read
        int expected;
    };
    // `before` mostly differs from `expected`, so a value that was read can be told from one left
    // alone. Sirka=0x280 starts at 800 and must give 2*256 + 8*16 = 640, while Sirka=12.5 is no
    // integer and leaves 800. Out-of-range numbers go to the nearest limit: 5 becomes 10, 99999
    // becomes 1200. A switch takes a nonzero integer such as 2 as on, but the word true is no
    // integer and changes nothing.
    const Case cases[] = {
        {"[Mys]\nCitX=100\n", "tbMysX", 4, 40},
        {"[Mys]\nCitY=-3\n", "tbMysY", 2, 0},
        {"[Klavesnice]\nCit=0\n", "tbKlavCit", 10, 1},
        {"[Grafika]\nSirka=5\n", "seGrafSirka", 640, 10},
        {"[Grafika]\nVyska=99999\n", "seGrafVyska", 480, 1200},
        {"[Grafika]\nSirka=0x280\n", "seGrafSirka", 800, 640},
        {"[Grafika]\nSirka=$280\n", "seGrafSirka", 800, 640},
        {"[Grafika]\nSirka=  700  \n", "seGrafSirka", 800, 700},
        {"[Grafika]\nSirka=\n", "seGrafSirka", 800, 800},
        {"[Grafika]\nSirka=12.5\n", "seGrafSirka", 800, 800},
        {"[Mys]\nInvX=2\n", "cbMysInvX", 0, 1},
        {"[Mys]\nInvY=true\n", "cbMysInvY", 0, 0},
        {"[Mys]\nInvY=\n", "cbMysInvY", 0, 0},
        {"[Mys]\nInvY=1\n", "cbMysInvY", 0, 1},
        {"[Ostatni]\nShowPos=0\n", "cbShowPos", 1, 0},
        {"[mys]\ncitx=7\n[Mys]\nCitX=9\n", "tbMysX", 4, 7},  // names match in any case
        {"[Jine]\nCitX=9\n", "tbMysX", 4, 4},                // a key in another section
    };
    // Keyed by the names used in `cases`. A name missing here or in `get` makes at() throw, so a
    // new control needs an entry in both maps.
    const std::map<std::string, std::function<void(int)>> set = {
        {"tbMysX", [&](int v) { form->tbMysX->setValue(v); }},
        {"tbMysY", [&](int v) { form->tbMysY->setValue(v); }},
        {"tbKlavCit", [&](int v) { form->tbKlavCit->setValue(v); }},
        {"seGrafSirka", [&](int v) { form->seGrafSirka->SetValue(v); }},
        {"seGrafVyska", [&](int v) { form->seGrafVyska->SetValue(v); }},
        {"cbMysInvX", [&](int v) { form->cbMysInvX->setChecked(v); }},
        {"cbMysInvY", [&](int v) { form->cbMysInvY->setChecked(v); }},
        {"cbShowPos", [&](int v) { form->cbShowPos->setChecked(v); }},
    };
    const std::map<std::string, std::function<int()>> get = {
        {"tbMysX", [&] { return form->MouseSensitivityX(); }},
        {"tbMysY", [&] { return form->MouseSensitivityY(); }},
        {"tbKlavCit", [&] { return form->KeyboardSpeed(); }},
        {"seGrafSirka", [&] { return form->WindowWidth(); }},
        {"seGrafVyska", [&] { return form->WindowHeight(); }},
        {"cbMysInvX", [&] { return int(form->InvertMouseX()); }},
        {"cbMysInvY", [&] { return int(form->InvertMouseY()); }},
        {"cbShowPos", [&] { return int(form->ShowPosition()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // One form serves all the cases, so the control is set first; otherwise a case that
        // expects no change would see the value left by an earlier one.
        set.at(c.what)(c.before);
        form->LoadSettings(dir.Write("Setup.ini", c.file));
        EXPECT_EQ(get.at(c.what)(), c.expected);
    }
}

TEST_F(SetupForm, FormCreateReadsSetupIniBesideTheExecutable) {
    dir.Write("Setup.ini", "[Mys]\nCitX=12\nInvX=1\n[Grafika]\nVyska=300\n");
    // The fixture's form was made before the file existed, so a second one is needed to see the
    // reading at construction. The five settings the file does not name keep their initial values.
    TfrmSetup created;
    EXPECT_EQ(Values(created), (std::vector<int>{12, 2, true, true, 10, 640, 300, true}));
}

TEST_F(SetupForm, OkFromNothingWritesTheTwelveLines) {
    form->show();
    QTest::mouseClick(form->bbOk, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    // Sections and keys must come in this order, and switches are written as 0 or 1. Line ends are
    // left to the next test, which compares the whole text.
    EXPECT_EQ(NonBlankLines(ReadWholeFile(IniPath())),
              (std::vector<std::string>{"[Mys]", "CitX=4", "CitY=2", "InvX=0", "InvY=1",
                                        "[Klavesnice]", "Cit=10", "[Grafika]", "Sirka=640",
                                        "Vyska=480", "[Ostatni]", "ShowPos=1"}));
}

// The form writes and tarvik-scene reads through the same table: what OK wrote is what the
// tool opens a scene with, and the file holds exactly the twelve lines.
TEST_F(SetupForm, WhatOkWroteTheToolReadsBackEqual) {
    // Each of the eight values differs from its initial one, so a setting that was not written or
    // not read back would show up as its default.
    form->tbMysX->setValue(11);
    form->tbMysY->setValue(12);
    form->cbMysInvX->setChecked(true);
    form->cbMysInvY->setChecked(false);
    form->tbKlavCit->setValue(13);
    form->seGrafSirka->SetValue(800);
    form->seGrafVyska->SetValue(600);
    form->cbShowPos->setChecked(false);
    form->show();
    QTest::mouseClick(form->bbOk, Qt::LeftButton);

    // The path comes from SettingsFileName() and not from IniPath(), so the test also covers that
    // the reader looks where OK wrote.
    const TFixedSceneSettings read(ReadSettingsFile(SettingsFileName()));
    EXPECT_EQ(Values(read), Values(*form));
    // Comparing with the form alone would pass if both sides were wrong in the same way; the
    // literal numbers rule that out.
    EXPECT_EQ(Values(read), (std::vector<int>{11, 12, true, false, 13, 800, 600, false}));
    EXPECT_EQ(ReadWholeFile(IniPath()),
              "[Mys]\nCitX=11\nCitY=12\nInvX=1\nInvY=0\n[Klavesnice]\nCit=13\n"
              "[Grafika]\nSirka=800\nVyska=600\n[Ostatni]\nShowPos=0\n");
}

TEST_F(SetupForm, AWriteKeepsOtherSectionsAndLines) {
    const std::string path = dir.Write("Setup.ini",
                                       "; moje poznamka\n[Jine]\nKlic=hodnota\n"
                                       "[Mys]\nNavic=abc\nCitX=9\n[Dalsi]\nA=1\n");
    form->tbMysX->setValue(15);
    // Below the minimum, so the control holds 10, and Sirka=10 is what must reach the file.
    form->seGrafSirka->SetValue(-5);
    form->SaveSettings(path);
    const std::vector<std::string> lines = NonBlankLines(ReadWholeFile(path));
    for (const char* kept : {"; moje poznamka", "[Jine]", "Klic=hodnota", "Navic=abc", "[Dalsi]",
                             "A=1", "CitX=15", "Sirka=10", "ShowPos=1"}) {
        // Looks for each line anywhere in the file, so this test does not fix their order.
        // ShowPos=1 stands for a section the file lacked and the write had to add.
        EXPECT_NE(std::find(lines.begin(), lines.end(), kept), lines.end()) << kept;
    }
    // The new keys must join the existing section. A second [Mys] would not be read, as the first
    // match wins.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Mys]"), 1);
    TfrmSetup reread;
    EXPECT_EQ(Values(reread), (std::vector<int>{15, 2, false, true, 10, 10, 480, true}));
}

TEST_F(SetupForm, StornoReadsTheFileBackOrKeepsTheEditsWithoutOne) {
    form->show();
    form->tbMysX->setValue(12);
    form->cbShowPos->setChecked(false);
    QTest::mouseClick(form->bbStorno, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_FALSE(form->isVisible());
    // There is no file to read back, so the edits survive although the dialog was rejected.
    EXPECT_EQ(form->MouseSensitivityX(), 12);
    EXPECT_FALSE(form->ShowPosition());
    EXPECT_FALSE(std::filesystem::exists(IniPath()));

    dir.Write("Setup.ini", "[Mys]\nCitX=3\n");
    // The form still holds 12 and the cleared check box from the first half. Storno now finds a
    // file, and only the key in it may change anything.
    form->show();
    QTest::keyClick(form.get(), Qt::Key_Escape);  // Esc is Storno
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->MouseSensitivityX(), 3);
    EXPECT_FALSE(form->ShowPosition());  // no key in the file: the edit stays
}

TEST_F(SetupForm, TheCloseBoxNeitherReadsNorWrites) {
    dir.Write("Setup.ini", "[Mys]\nCitX=3\n");
    form->show();
    form->tbMysX->setValue(20);
    form->close();
    EXPECT_FALSE(form->isVisible());
    // The result is the same as for Storno, so the value has to tell them apart: Storno would have
    // read 3 back from the file, the close box leaves 20.
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(form->MouseSensitivityX(), 20);
    EXPECT_EQ(ReadWholeFile(IniPath()), "[Mys]\nCitX=3\n");
}

TEST_F(SetupForm, AFailedWriteIsReportedAndTheDialogClosesAsOk) {
    // Tests run as root, so the file is made unwritable by being a folder.
    std::filesystem::create_directory(IniPath());
    // Must exist before the click, so that the message is recorded while OK is being handled.
    MessageRecorder messages;
    form->show();
    QTest::mouseClick(form->bbOk, Qt::LeftButton);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text, "Unable to write to " + IniPath() + ".");
    EXPECT_EQ(messages.calls[0].caption, "Tarvik");
    EXPECT_EQ(messages.calls[0].icon, MessageIcon::Error);
    // The failure does not keep the dialog open: after the message it closes with the same result
    // as a successful OK.
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());

    const std::string missingFolder = dir.folder() + "chybi/Setup.ini";
    try {
        // Called directly, SaveSettings throws and shows no message itself. The error text has no
        // full stop; the message shown after OK above ends with one.
        form->SaveSettings(missingFolder);
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + missingFolder);
    }
}

TEST_F(SetupForm, TrackBarsStepByOneAndPageByTwo) {
    for (QSlider* bar : {form->tbMysX, form->tbMysY, form->tbKlavCit}) {
        EXPECT_EQ(bar->maximum(), 40);
        EXPECT_EQ(bar->tickInterval(), 1);
        EXPECT_EQ(bar->tickPosition(), QSlider::TicksBelow);
    }
    // The mouse bar goes down to 0, but the keyboard bar stops at 1, which is why Cit=0 in a file
    // is read as 1.
    EXPECT_EQ(form->tbMysX->minimum(), 0);
    EXPECT_EQ(form->tbKlavCit->minimum(), 1);
    form->show();
    // Starts from the initial 4: Right gives 5, Page Up 7, and two Page Downs 3.
    QTest::keyClick(form->tbMysX, Qt::Key_Right);
    EXPECT_EQ(form->MouseSensitivityX(), 5);
    QTest::keyClick(form->tbMysX, Qt::Key_PageUp);
    EXPECT_EQ(form->MouseSensitivityX(), 7);
    QTest::keyClick(form->tbMysX, Qt::Key_PageDown);
    QTest::keyClick(form->tbMysX, Qt::Key_PageDown);
    EXPECT_EQ(form->MouseSensitivityX(), 3);
}

TEST_F(SetupForm, SpinEditsFilterTypingAndClampWhenLeft) {
    form->show();
    form->activateWindow();  // focus moves, and is lost, only in the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    TSpinEdit& width = *form->seGrafSirka;
    width.setFocus();
    width.selectAll();
    // Typing is filtered but not limited: 2000 is above the maximum of 1600 and stays until the
    // focus leaves the field.
    QTest::keyClicks(&width, "2x0a0 0");
    EXPECT_EQ(width.text().toStdString(), "2000");  // letters and blanks are dropped as typed
    form->seGrafVyska->setFocus();                  // leaving the field brings it into range
    EXPECT_EQ(width.text().toStdString(), "1600");

    width.setFocus();
    width.selectAll();
    // All the text is selected, so the minus replaces it and stands alone in the field.
    QTest::keyClick(&width, Qt::Key_Minus);
    form->seGrafVyska->setFocus();
    EXPECT_EQ(width.text().toStdString(),
              "-");  // no number: shown as typed, counted as the minimum
    EXPECT_EQ(form->WindowWidth(), 10);

    // Puts a number back in place of the lone minus, so that the Up key has a known value to step
    // from: 640 to 641.
    width.SetValue(640);
    width.setFocus();
    QTest::keyClick(&width, Qt::Key_Up);
    EXPECT_EQ(form->WindowWidth(), 641);
    // A value set from code is limited at once, while the field still has the focus.
    width.SetValue(5000);
    EXPECT_EQ(width.text().toStdString(), "1600");
}

TEST(ParseWholeNumber, TakesASignAndDigitsOnly) {
    // Numbers beyond the range of int give no value instead of the nearest limit: 2147483648 is
    // one too many, while -2147483648 just fits. A leading blank is refused here, although the
    // settings file may have blanks around a number, as in Sirka=  700.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"640", 640},
        {"+5", 5},
        {"-3", -3},
        {"0", 0},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"1,5", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483648", INT32_MIN},
        {" 5", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ParseWholeNumber(text), expected) << text;
    }
}
