// The whole program as a user meets it: started from a scratch folder under the test's X
// display, driven with real keys through xdotool, its scene window read back from the screen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <filesystem>

#include "e2e/XWindows.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

QImage GrabWindowCentre(const QString& window, int side) {
    const QString shell = Xdotool({"getwindowgeometry", "--shell", window});
    QMap<QString, int> geometry;
    for (const QString& line : shell.split('\n')) {
        geometry[line.section('=', 0, 0)] = line.section('=', 1).toInt();
    }
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return screen.copy(geometry["X"] + geometry["WIDTH"] / 2 - side / 2,
                       geometry["Y"] + geometry["HEIGHT"] / 2 - side / 2, side, side);
}

int DistinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

double ChangedFraction(const QImage& a, const QImage& b) {
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
    }
    return double(changed) / (a.width() * a.height());
}

class Program : public testing::Test {
  protected:
    void SetUp() override {
        const fs::path built = TARVIK_BINARY_DIR;
        ASSERT_TRUE(fs::exists(built / "tarvik")) << "build the tarvik target first";
        fs::copy_file(built / "tarvik", dir.path() / "tarvik");
        fs::copy_file(built / "scene.tvk", dir.path() / "scene.tvk");
        fs::copy(built / "textury", dir.path() / "textury");
        // Started from elsewhere: the program finds its files beside itself.
        program.setWorkingDirectory(QString::fromStdString(fs::temp_directory_path().string()));
        program.start(QString::fromStdString((dir.path() / "tarvik").string()), {});
        ASSERT_TRUE(program.waitForStarted());
    }
    void TearDown() override {
        if (numLockOn) Xdotool({"key", "Num_Lock"});
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    ScopedTempDir dir;
    QProcess program;
    bool numLockOn = false;
};

}  // namespace

TEST_F(Program, OpensTheDemoSceneWalksSavesSettingsAndEnds) {
    const QString menu = WaitForWindow("^3D$");
    ASSERT_FALSE(menu.isEmpty()) << "no main menu";

    // The open dialog offers the demo scene first; Enter takes it.
    PressKeysIn(menu, {"alt+s"});
    const QString dialog = WaitForWindow("^Open$");
    ASSERT_FALSE(dialog.isEmpty()) << "no open dialog";
    PressKeysIn(dialog, {"Return"});
    const QString scene = WaitForWindow("^This program uses your OpenGL$");
    ASSERT_FALSE(scene.isEmpty()) << "no scene window";
    // The first frames that reach the screen show the textured demo scene.
    QImage before;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            before = GrabWindowCentre(scene, 200);
            return DistinctColours(before) > 50;
        },
        OutcomeDeadlineMs))
        << "the centre of the scene is not textured";

    // Forward on the keypad (NumLock on) walks on until most of the view has changed.
    Xdotool({"windowfocus", "--sync", scene});
    Xdotool({"key", "Num_Lock"});
    numLockOn = true;
    Xdotool({"keydown", "KP_5"});
    const bool moved = QTest::qWaitFor(
        [&] { return ChangedFraction(before, GrabWindowCentre(scene, 200)) > 0.5; },
        OutcomeDeadlineMs);
    Xdotool({"keyup", "KP_5"});
    Xdotool({"key", "Num_Lock"});
    numLockOn = false;
    EXPECT_TRUE(moved) << "the view did not move";

    PressKeysIn(scene, {"Escape"});
    ASSERT_TRUE(WaitUntilGone("^This program uses your OpenGL$"));

    // A slider moved in the settings and confirmed lands in Setup.ini beside the program.
    PressKeysIn(menu, {"alt+n"});
    const QString setup = WaitForWindow("^Nastaven");
    ASSERT_FALSE(setup.isEmpty()) << "no settings dialog";
    PressKeysIn(setup, {"Right", "Right", "Right", "Return"});
    ASSERT_TRUE(WaitUntilGone("^Nastaven"));
    const std::string ini = ReadWholeFile((dir.path() / "Setup.ini").string());
    EXPECT_NE(ini.find("[Mys]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("CitX=7"), std::string::npos) << ini;

    // A typed name of a missing file is answered in an error box.
    PressKeysIn(menu, {"alt+s"});
    const QString again = WaitForWindow("^Open$");
    ASSERT_FALSE(again.isEmpty());
    PressKeysIn(again, {"ctrl+a"});
    Xdotool({"type", "--delay", "50", "chybi"});
    Xdotool({"key", "Return"});
    const QString error = WaitForWindow("^Error$");
    ASSERT_FALSE(error.isEmpty()) << "no \"Soubor nenalezen\" box";
    PressKeysIn(error, {"Return"});
    ASSERT_TRUE(WaitUntilGone("^Error$"));

    PressKeysIn(menu, {"alt+k"});
    ASSERT_TRUE(program.waitForFinished(OutcomeDeadlineMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}
