// Setup.ini through the one table of its keys: what is written reads back, in the file's
// bytes and order, and a read brings numbers into the range the form's controls keep.
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "window/UserSettings.h"

namespace {

const std::string TwelveLines =
    "[Mys]\nCitX=4\nCitY=2\nInvX=0\nInvY=1\n[Klavesnice]\nCit=10\n"
    "[Grafika]\nSirka=640\nVyska=480\n[Ostatni]\nShowPos=1\n";

// Every setting away from its initial value, so that a setting the table misses, or puts under
// another's key, reads back wrong.
TUserSettings EveryOneChanged() {
    TUserSettings changed;
    changed.mouseSensitivityX = 11;
    changed.mouseSensitivityY = 12;
    changed.invertMouseX = true;
    changed.invertMouseY = false;
    changed.keyboardSpeed = 13;
    changed.windowWidth = 800;
    changed.windowHeight = 600;
    changed.showPosition = false;
    return changed;
}

TEST(UserSettingsFile, WrittenFromNothingItHoldsTheTwelveLinesAndReadsBack) {
    ScopedTempDir dir;
    const std::string path = dir.folder() + "Setup.ini";
    WriteSettingsFile(path, TUserSettings());
    EXPECT_EQ(ReadWholeFile(path), TwelveLines);

    const TUserSettings changed = EveryOneChanged();
    WriteSettingsFile(path, changed);
    EXPECT_EQ(ReadSettingsFile(path), changed);
}

TEST(UserSettingsFile, ReadingKeepsWhatTheFileLacksAndBringsNumbersIntoRange) {
    ScopedTempDir dir;
    const TUserSettings given = EveryOneChanged();
    EXPECT_EQ(ReadSettingsFile(dir.folder() + "chybi.ini", given), given);

    const std::string path = dir.Write("Setup.ini",
                                       "[mys]\ncitx=100\nCitY=-3\nInvY=2\n[Klavesnice]\nCit=0\n"
                                       "[Grafika]\nSirka=5\nVyska=99999\n[Ostatni]\nShowPos=x\n");
    TUserSettings expected = given;
    expected.mouseSensitivityX = 40;
    expected.mouseSensitivityY = 0;
    expected.invertMouseY = true;
    expected.keyboardSpeed = 1;
    expected.windowWidth = 10;
    expected.windowHeight = 1200;
    EXPECT_EQ(ReadSettingsFile(path, given), expected);
}

}  // namespace
