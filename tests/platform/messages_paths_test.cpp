// Message-box dispatch, the default error report, and the executable's folder and paths.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Messages.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

namespace {

// Checks how messages reach the user and how paths are resolved. The report tests follow a text
// through the period rule to the installed handler, with MessageRecorder collecting the calls. The
// path tests cover the executable's folder, backslashes and file lookups, where FolderFiles must
// agree with FileExists. The handler and the executable's folder outlive a single call, so the
// tests that set them directly save the old value and put it back.
TEST(ErrorReportText, AppendsAPeriodAfterCodesAboveIt) {
    // The last character is compared with ".", code 46: "/" is 47 and gets a period, while "-" is
    // 45 and ")" is 41 and get none. An empty message stays empty.
    const struct {
        const char* message;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"Failed", "Failed."},
        {"Code 7", "Code 7."},
        {"Done.", "Done."},
        {"Why?", "Why?."},  // "?" is above "."
        {"(see above)", "(see above)"},
        {"trailing ", "trailing "},
        {"dash-", "dash-"},
        {"slash/", "slash/."},
        {"Chyba v souboru: úloha", "Chyba v souboru: úloha."},
        {"'x' is not a valid floating point value", "'x' is not a valid floating point value."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorReportText(c.message), c.expected) << c.message;
    }
}

TEST(Messages, ShowErrorReportGoesToTheHandler) {
    MessageRecorder recorder;
    // This call gives just a text; the period, caption and icon checked below are added on the
    // way. The next call brings its own caption and icon, which must arrive unchanged.
    ShowErrorReport("Unable to write to /x/Setup.ini");
    ShowMessageBox("Out of memory", "Error", MessageIcon::Stop);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].text, "Unable to write to /x/Setup.ini.");
    EXPECT_EQ(recorder.calls[0].caption, "Tarvik");
    EXPECT_EQ(recorder.calls[0].icon, MessageIcon::Error);
    EXPECT_EQ(recorder.calls[1].caption, "Error");
    EXPECT_EQ(recorder.calls[1].icon, MessageIcon::Stop);
}

TEST(Messages, RunReportingErrorsCatchesAndReports) {
    MessageRecorder recorder;
    bool after = false;
    RunReportingErrors([] { throw std::runtime_error("boom"); });
    // A function that does not throw must run and add no report, so the count below stays at 1.
    RunReportingErrors([&] { after = true; });
    EXPECT_TRUE(after);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].text, "boom.");
}

TEST(Messages, WithoutAHandlerWritesToStandardError) {
    // An empty handler selects the fallback to standard error.
    const MessageBoxHandler previous = SetMessageBoxHandler({});
    testing::internal::CaptureStderr();
    ShowMessageBox("Soubor nenalezen", "Tarvik", MessageIcon::Error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tarvik: Soubor nenalezen\n");
    SetMessageBoxHandler(previous);
}

TEST(Paths, ExecutableFolderIsTheTestProgramsFolder) {
    const std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // This compares the folders themselves and not their spelling, so a symbolic link in either
    // path does no harm.
    EXPECT_TRUE(
        std::filesystem::equivalent(folder, std::filesystem::path(TARVIK_BINARY_DIR) / "tests"));
}

TEST(Paths, SetFolderAndTheRoot) {
    const std::string previous = ExecutableFolder();
    SetExecutableFolder("/opt/tarvik/");
    EXPECT_EQ(ExecutableFolder(), "/opt/tarvik/");
    EXPECT_EQ(ExecutableFolderNoSlash(), "/opt/tarvik");
    SetExecutableFolder("/");
    // Dropping the slash from "/" would leave an empty string, so the root keeps it.
    EXPECT_EQ(ExecutableFolderNoSlash(), "/");
    SetExecutableFolder(previous);
}

TEST(Paths, NativePathAndFileExists) {
    EXPECT_EQ(NativePath("textury\\cihla.bmp"), "textury/cihla.bmp");
    // The literal holds two backslashes, and each becomes its own slash; they are not merged into
    // one.
    EXPECT_EQ(NativePath("a/b\\\\c"), "a/b//c");
    ScopedTempDir dir;
    dir.Write("sub/file.tvk", "x");
    EXPECT_TRUE(FileExists(dir.folder() + "sub/file.tvk"));
    EXPECT_TRUE(FileExists(dir.path().string() + "\\sub\\file.tvk"));
    EXPECT_FALSE(FileExists(dir.folder() + "sub"));
    EXPECT_FALSE(FileExists(dir.folder() + "none.tvk"));
    EXPECT_FALSE(FileExists(""));
}

// A folder listing must answer every path as FileExists does, whether the folder was listed or
// was too large to list: files, folders, links to each, dangling links, names the listing lacks,
// other folders, "\\" separators and a name cut by a NUL.
TEST(Paths, FolderFilesAnswerAsFileExists) {
    ScopedTempDir dir;
    const std::string folder = dir.folder();
    dir.Write("a.bmp", "");
    dir.Write("sub/b.bmp", "");
    std::filesystem::create_directory(dir.path() / "c.bmp");
    std::filesystem::create_symlink(dir.path() / "a.bmp", dir.path() / "link.bmp");
    std::filesystem::create_symlink(dir.path() / "c.bmp", dir.path() / "folderlink.bmp");
    std::filesystem::create_symlink(dir.path() / "gone.bmp", dir.path() / "dangling.bmp");
    // The A.BMP case needs a file system that tells case apart. The bare a.bmp is looked up from
    // the working directory, which must not hold such a file.
    const struct {
        std::string path;
        bool exists;
    } cases[] = {
        {folder + "a.bmp", true},
        {folder + "A.BMP", false},
        {folder + "sub/b.bmp", true},
        {folder + "sub\\b.bmp", true},
        {folder + "c.bmp", false},
        {folder + "link.bmp", true},
        {folder + "folderlink.bmp", false},
        {folder + "dangling.bmp", false},
        {folder + "none.bmp", false},
        {folder, false},
        {folder + ".", false},
        {folder + "./a.bmp", true},
        {folder + "sub/../a.bmp", true},
        {folder + "sub", false},
        {folder + "a.bmp" + '\0' + "x", true},
        {"/", false},
        {"a.bmp", false},
    };
    // The folder has six entries, so a limit of 100 lets it be listed and a limit of 2 makes it
    // too large.
    for (const std::size_t maxEntries : {std::size_t{100}, std::size_t{2}}) {
        const FolderFiles files(folder, maxEntries);
        for (const auto& c : cases) {
            EXPECT_EQ(files.Exists(c.path), c.exists) << c.path << ", up to " << maxEntries;
            EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
        }
    }
}

// A folder that lists its names but may not be searched: stat finds none of them (unless the
// tests run as root), and the listing must not find them either.
TEST(Paths, FolderFilesInAFolderThatCannotBeSearched) {
    ScopedTempDir dir;
    const std::string file = dir.Write("locked/a.bmp", "");
    const auto locked = dir.path() / "locked";
    // Read permission alone lets the names be listed, but looking up a file inside needs search
    // permission.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    const bool exists = FileExists(file);
    const bool listed = FolderFiles(locked.string() + "/", 100).Exists(file);
    // Full access returns before the check, so the temporary folder can be removed even if the
    // check fails. Both questions above must be asked while the folder is still locked.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    EXPECT_EQ(listed, exists);
}

}  // namespace
