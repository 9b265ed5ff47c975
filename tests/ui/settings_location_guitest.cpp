// Where Setup.ini lives: beside the program while the program's folder is writable, else in
// the user's configuration folder ($XDG_CONFIG_HOME/tarvik/), which "OK" makes when missing.
//
// The read-only program folder is a read-only tmpfs when the tests run as root (root writes
// into a folder whatever its permission bits say), and a folder without write permission
// otherwise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <filesystem>
#include <optional>

#include "platform/Paths.h"
#include "support/SystemFixtures.h"
#include "support/TestSupport.h"
#include "ui/fSetup.h"

namespace {

namespace fs = std::filesystem;

const std::string ProgramFolderSetup = "[Mys]\nCitX=7\n";

class SettingsLocation : public testing::Test {
  protected:
    SettingsLocation() { SetExecutableFolder(program.string() + "/"); }
    ~SettingsLocation() override {
        SetExecutableFolder(previousFolder);
        std::error_code ignored;
        fs::permissions(program, fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    // The program folder, holding a Setup.ini of its own, made read-only; false where this
    // machine cannot.
    bool MakeProgramFolderReadOnly() {
        if (::geteuid() == 0) {
            tmpfs.emplace(program);
            if (!tmpfs->mounted()) return false;
            dir.Write("program/Setup.ini", ProgramFolderSetup);
            return tmpfs->MakeReadOnly();
        }
        dir.Write("program/Setup.ini", ProgramFolderSetup);
        fs::permissions(program, fs::perms::owner_write | fs::perms::group_write |
                                     fs::perms::others_write, fs::perm_options::remove);
        return true;
    }

    // Presses "OK" and returns the texts of the message boxes it showed.
    std::vector<std::string> ClickOk(TfrmSetup& form) {
        MessageRecorder messages;
        form.show();
        QTest::mouseClick(form.bbOk, Qt::LeftButton);
        std::vector<std::string> texts;
        for (const auto& call : messages.calls) texts.push_back(call.text);
        return texts;
    }

    ScopedTempDir dir;
    const fs::path program = dir.path() / "program";
    const fs::path config = dir.path() / "config";
    const ScopedEnv xdg{"XDG_CONFIG_HOME", config.string()};
    std::optional<ScopedTmpfs> tmpfs;  // unmounted before the scratch folder goes

  private:
    std::string previousFolder = ExecutableFolder();
};

TEST_F(SettingsLocation, WritableProgramFolderKeepsThemBesideTheProgram) {
    fs::create_directories(program);
    EXPECT_EQ(SettingsFileName(), program.string() + "/Setup.ini");

    TfrmSetup form;
    form.tbMysX->setValue(9);
    EXPECT_EQ(ClickOk(form), std::vector<std::string>{});
    EXPECT_NE(ReadWholeFile(program.string() + "/Setup.ini").find("CitX=9"), std::string::npos);
    EXPECT_FALSE(fs::exists(config)) << "nothing goes to the user's folder";
}

TEST_F(SettingsLocation, ReadOnlyProgramFolderSendsThemToTheUserConfigFolder) {
    if (!MakeProgramFolderReadOnly()) GTEST_SKIP() << "cannot make a read-only folder here";
    const std::string userFile = config.string() + "/tarvik/Setup.ini";
    EXPECT_EQ(SettingsFileName(), userFile);

    // The first start: nothing in the user's folder, and the file beside the program unread.
    auto form = std::make_unique<TfrmSetup>();
    EXPECT_EQ(form->tbMysX->value(), 4);
    form->tbMysX->setValue(9);
    EXPECT_EQ(ClickOk(*form), std::vector<std::string>{});
    EXPECT_NE(ReadWholeFile(userFile).find("[Mys]\nCitX=9\n"), std::string::npos);
    EXPECT_EQ(fs::status(config / "tarvik").permissions(), fs::perms::owner_all);
    EXPECT_EQ(ReadWholeFile(program.string() + "/Setup.ini"), ProgramFolderSetup);

    // The next start reads them back, and "Storno" reads from there too.
    form = std::make_unique<TfrmSetup>();
    EXPECT_EQ(form->tbMysX->value(), 9);
    form->tbMysX->setValue(3);
    form->bbStorno->click();
    EXPECT_EQ(form->tbMysX->value(), 9);
}

TEST_F(SettingsLocation, UserFolderThatCannotBeMadeGivesTheUsualError) {
    if (!MakeProgramFolderReadOnly()) GTEST_SKIP() << "cannot make a read-only folder here";
    dir.Write("config", "a file where the folder should be");
    TfrmSetup form;
    EXPECT_EQ(ClickOk(form),
              std::vector<std::string>{"Unable to write to " + config.string() +
                                       "/tarvik/Setup.ini."});
}

}  // namespace
