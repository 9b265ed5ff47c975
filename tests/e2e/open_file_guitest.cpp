// `tarvik FILE`, as a file manager or the desktop entry starts it, through the test's X display:
// the scene opens at once over the main menu and the open dialog offers it next; a missing file
// gets the "Soubor nenalezen" box and the menu stays; --help and --version print and end.
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>

#include "e2e/XWindows.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

const QString SceneWindow = "^This program uses your OpenGL$";

// The program in a folder with the demo textures but no scene of its own; the demo scene
// copied to another folder, the working folder, where the program is started from.
class OpenFile : public testing::Test {
  protected:
    void SetUp() override {
        const fs::path built = TARVIK_BINARY_DIR;
        ASSERT_TRUE(fs::exists(built / "tarvik")) << "build the tarvik target first";
        fs::create_directories(dir.path() / "program");
        fs::copy_file(built / "tarvik", dir.path() / "program" / "tarvik");
        fs::copy(built / "textury", dir.path() / "program" / "textury");
        dir.Write("elsewhere/jina.tvk", ReadWholeFile((built / "scene.tvk").string()));
        program.setWorkingDirectory(QString::fromStdString((dir.path() / "elsewhere").string()));
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    void Start(const QStringList& arguments) {
        program.start(QString::fromStdString((dir.path() / "program" / "tarvik").string()),
                      arguments);
        ASSERT_TRUE(program.waitForStarted());
    }
    void QuitFrom(const QString& menu) {
        PressKeysIn(menu, {"alt+k"});
        ASSERT_TRUE(program.waitForFinished(OutcomeDeadlineMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    ScopedTempDir dir;
    QProcess program;
};

TEST_F(OpenFile, OpensTheSceneAtOnceAndTheDialogOffersItNext) {
    // Qt's own option and an unknown one change nothing; the name is relative to the working
    // folder.
    Start({"-style", "Fusion", "--neznama-volba", "jina.tvk"});
    const QString scene = WaitForWindow(SceneWindow);
    ASSERT_FALSE(scene.isEmpty()) << "no scene window";
    const QString menu = WaitForWindow("^3D$");
    ASSERT_FALSE(menu.isEmpty()) << "the scene opens from the main menu";
    PressKeysIn(scene, {"Escape"});
    ASSERT_TRUE(WaitUntilGone(SceneWindow));

    // The program's folder holds no scene.tvk, so only the remembered file opens again.
    PressKeysIn(menu, {"alt+s"});
    const QString dialog = WaitForWindow("^Open$");
    ASSERT_FALSE(dialog.isEmpty()) << "no open dialog";
    PressKeysIn(dialog, {"Return"});
    const QString again = WaitForWindow(SceneWindow);
    ASSERT_FALSE(again.isEmpty()) << "the dialog did not offer the scene opened at the start";
    PressKeysIn(again, {"Escape"});
    ASSERT_TRUE(WaitUntilGone(SceneWindow));
    QuitFrom(menu);
}

TEST_F(OpenFile, MissingFileGetsTheBoxAndTheMenuStays) {
    Start({"chybi.tvk"});
    const QString error = WaitForWindow("^Error$");
    ASSERT_FALSE(error.isEmpty()) << "no \"Soubor nenalezen\" box";
    PressKeysIn(error, {"Return"});
    ASSERT_TRUE(WaitUntilGone("^Error$"));
    const QString menu = WaitForWindow("^3D$");
    ASSERT_FALSE(menu.isEmpty()) << "the main menu is gone";
    QuitFrom(menu);
}

TEST_F(OpenFile, HelpAndVersionPrintAndEnd) {
    const struct {
        QString option;
        QString printed;
    } cases[] = {
        {"--version", "Tarvik 1.0\n"},
        {"-v", "Tarvik 1.0\n"},
        {"--help", "[soubor]"},
        {"-h", "--version"},
    };
    for (const auto& c : cases) {
        Start({c.option, "jina.tvk"});
        ASSERT_TRUE(program.waitForFinished(OutcomeDeadlineMs)) << c.option.toStdString();
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(program.readAllStandardOutput()).contains(c.printed))
            << c.option.toStdString();
    }
}

}  // namespace
