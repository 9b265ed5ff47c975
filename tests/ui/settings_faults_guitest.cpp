// Setup.ini under real file-system faults: a full disk, a read-only folder, the file replaced
// by a folder. "OK" must report "Unable to write to <path>" and leave the previous file as it
// was; a hand-edited file is read by the INI rules and rewritten without losing its lines.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/Paths.h"
#include "support/TestSupport.h"
#include "ui/SpinEdit.h"
#include "ui/fSetup.h"

namespace {

const std::string PreviousSetup =
    "[Mys]\r\nCitX=7\r\nCitY=3\r\nInvX=1\r\nInvY=0\r\n[Klavesnice]\r\nCit=12\r\n"
    "[Grafika]\r\nSirka=800\r\nVyska=600\r\n[Ostatni]\r\nShowPos=0\r\n";

// A small tmpfs mounted on a folder while it lives; only root may mount.
class ScopedTmpfs {
  public:
    explicit ScopedTmpfs(const std::filesystem::path& where) : path_(where) {
        std::filesystem::create_directories(path_);
        mounted_ = ::geteuid() == 0 &&
                   ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
    }
    ~ScopedTmpfs() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    bool MakeReadOnly() const {
        return ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
    }
    // Writes a filler file until the file system has no block left.
    bool Fill() const {
        std::FILE* filler = std::fopen((path_ / "filler").c_str(), "wb");
        if (!filler) return false;
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        const bool full = errno == ENOSPC;
        std::fclose(filler);
        return full;
    }

  private:
    std::filesystem::path path_;
    bool mounted_ = false;
};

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
    ScopedTmpfs disk(dir.path() / "ro");
    if (!disk.mounted()) GTEST_SKIP() << "needs root and mount for a read-only folder";
    const std::string path = (dir.path() / "ro" / "Setup.ini").string();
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
    const std::string expected = longComment + "[Mys]\nCitX=7\n" + binary +
                                 "CitY=5\nInvX=0\nInvY=1\n" + "[Grafika]\n" + longValue +
                                 "Sirka=800\nVyska=480\n" + "[mys]\nCitY=9\n" +
                                 "[Ostatni]\nShowPos=0\n[Klavesnice]\nCit=10\n";
    EXPECT_EQ(ReadWholeFile(dir.folder() + "Setup.ini"), expected);
}

}  // namespace
