// Setup.ini under real file-system faults: a full disk, a read-only folder, the file replaced
// by a folder. "OK" must report "Unable to write to <path>" and leave the previous file as it
// was; a hand-edited file is read by the INI rules and rewritten without losing its lines.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cstdio>
#include <filesystem>

#include "platform/Paths.h"
#include "support/SystemFixtures.h"
#include "support/TestSupport.h"
#include "ui/SpinEdit.h"
#include "ui/fSetup.h"

namespace {

const std::string PreviousSetup =
    "[Mys]\r\nCitX=7\r\nCitY=3\r\nInvX=1\r\nInvY=0\r\n[Klavesnice]\r\nCit=12\r\n"
    "[Grafika]\r\nSirka=800\r\nVyska=600\r\n[Ostatni]\r\nShowPos=0\r\n";

class SettingsFaults : public testing::Test {
  protected:
    ~SettingsFaults() override { SetExecutableFolder(previousFolder_); }

    // Makes the form in a folder that already holds the previous Setup.ini.
    void MakeForm(const std::filesystem::path& folder) {
        SetExecutableFolder(folder.string() + "/");
        form = std::make_unique<TfrmSetup>();
        form->tbMysX->setValue(1);
        form->seGrafSirka->SetValue(1024);
    }

    std::string ClickOkAndTakeReport() {
        MessageRecorder messages;
        form->show();
        QTest::mouseClick(form->bbOk, Qt::LeftButton);
        EXPECT_EQ(messages.calls.size(), 1u);
        return messages.calls.empty() ? "" : messages.calls[0].text;
    }

    ScopedTempDir dir;
    std::unique_ptr<TfrmSetup> form;

  private:
    std::string previousFolder_ = ExecutableFolder();
};

TEST_F(SettingsFaults, FullDiskLeavesThePreviousFile) {
    ScopedTmpfs disk(dir.path() / "disk");
    if (!disk.mounted()) GTEST_SKIP() << "needs root and mount to make a small full disk";
    const std::string path = (dir.path() / "disk" / "Setup.ini").string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fputs(PreviousSetup.c_str(), file);
    std::fclose(file);
    MakeForm(dir.path() / "disk");
    ASSERT_EQ(form->tbMysX->value(), 1);
    ASSERT_TRUE(disk.Fill());

    EXPECT_EQ(ClickOkAndTakeReport(), "Unable to write to " + path + ".");
    EXPECT_EQ(ReadWholeFile(path), PreviousSetup);
    // No half-written temporary file is left behind either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "disk"), {}), 2);
}

TEST_F(SettingsFaults, ReadOnlyFolderLeavesThePreviousFile) {
    // The program's folder is read-only, so the settings go to the user's configuration
    // folder, here read-only as well.
    ScopedTmpfs disk(dir.path() / "ro");
    if (!disk.mounted()) GTEST_SKIP() << "needs root and mount for a read-only folder";
    const ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "ro").string());
    std::filesystem::create_directory(dir.path() / "ro" / "tarvik");
    const std::string path = (dir.path() / "ro" / "tarvik" / "Setup.ini").string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fputs(PreviousSetup.c_str(), file);
    std::fclose(file);
    ASSERT_TRUE(disk.MakeReadOnly());
    MakeForm(dir.path() / "ro");

    EXPECT_EQ(ClickOkAndTakeReport(), "Unable to write to " + path + ".");
    EXPECT_EQ(ReadWholeFile(path), PreviousSetup);
}

TEST_F(SettingsFaults, FileReplacedByAFolderStaysAFolder) {
    dir.Write("Setup.ini/inside.txt", "kept");
    MakeForm(dir.path());
    EXPECT_EQ(ClickOkAndTakeReport(), "Unable to write to " + dir.folder() + "Setup.ini.");
    EXPECT_EQ(ReadWholeFile(dir.folder() + "Setup.ini/inside.txt"), "kept");
}

TEST_F(SettingsFaults, HandEditedFileIsReadByTheRulesAndKeepsEveryLine) {
    const std::string longComment = "; " + std::string(100000, 'x') + "\n";
    const std::string longValue = "Dlouhy=" + std::string(5000, 'y') + "\n";
    const std::string binary = std::string("Binarni=\x01\xff\xfe\x80\0z", 14) + "\n";
    const std::string before = longComment + "[Mys]\nCitX=7\n" + binary + "[Grafika]\n" +
                               longValue + "Sirka=800\n" + "[mys]\nCitY=9\n" +
                               "[Ostatni]\nShowPos=0";
    dir.Write("Setup.ini", before);
    MakeForm(dir.path());
    form->bbStorno->click();  // reads the file again, over the values MakeForm set

    EXPECT_EQ(form->MouseSensitivityX(), 7);
    EXPECT_EQ(form->MouseSensitivityY(), 2) << "a second [Mys] section is never read";
    EXPECT_EQ(form->WindowWidth(), 800);
    EXPECT_FALSE(form->ShowPosition());

    form->tbMysY->setValue(5);
    form->SaveSettings(dir.folder() + "Setup.ini");
    // Added lines follow the one rule: a file that ended without a line break still does.
    const std::string expected = longComment + "[Mys]\nCitX=7\n" + binary +
                                 "CitY=5\nInvX=0\nInvY=1\n" + "[Grafika]\n" + longValue +
                                 "Sirka=800\nVyska=480\n" + "[mys]\nCitY=9\n" +
                                 "[Ostatni]\nShowPos=0\n[Klavesnice]\nCit=10";
    EXPECT_EQ(ReadWholeFile(dir.folder() + "Setup.ini"), expected);
}

}  // namespace
