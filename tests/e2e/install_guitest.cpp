// Tarvik installed from this build with `cmake --install` into a scratch DESTDIR: every file in
// its place, the desktop entry and the scene files' MIME type valid and agreeing, the programs
// run through their links in usr/bin from their real folder, where links lead to the demo
// scene in usr/share, and a manual page that knows every command of tarvik-scene.
#include <gtest/gtest.h>

#include <QXmlStreamReader>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <utility>

#include "support/TestSupport.h"
#include "tools/ToolRun.h"

namespace {

namespace fs = std::filesystem;

const fs::path Assets = fs::path(TARVIK_TEST_SOURCE_DIR) / ".." / "assets";
const std::string ProgramFolder = "usr/lib/tarvik/";  // "%e%"
const std::string DataFolder = "usr/share/tarvik/";
const std::string DesktopEntryFile = "usr/share/applications/cz.tarvik.Tarvik.desktop";

// One install for the whole suite: the tests only read the files. Runs without a display.
class Installed : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        root = std::make_unique<ScopedTempDir>();
        scratch = std::make_unique<ScopedTempDir>();
        install = RunProgram(*scratch, "env",
                             {"DESTDIR=" + root->path().string(), TARVIK_CMAKE_COMMAND,
                              "--install", TARVIK_BINARY_DIR, "--prefix", "/"});
    }
    static void TearDownTestSuite() {
        root.reset();
        scratch.reset();
    }
    void SetUp() override { ASSERT_EQ(install.status, 0) << install.out << install.err; }

    static fs::path At(const std::string& path) { return root->path() / path; }

    static std::unique_ptr<ScopedTempDir> root, scratch;
    static ToolResult install;
};

std::unique_ptr<ScopedTempDir> Installed::root, Installed::scratch;
ToolResult Installed::install;

// The keys of the "[Desktop Entry]" group.
std::map<std::string, std::string> DesktopEntry(const std::string& text) {
    std::map<std::string, std::string> keys;
    bool inGroup = false;
    for (const std::string& line : Lines(text)) {
        if (line.starts_with('[')) inGroup = line == "[Desktop Entry]";
        const std::size_t equals = line.find('=');
        if (inGroup && equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

struct MimeTypes {
    std::string error;  // empty when the XML is well formed
    std::map<std::string, std::vector<std::string>> globs;  // type -> patterns
};

MimeTypes ReadMimeTypes(const std::string& xml) {
    const QString ns = "http://www.freedesktop.org/standards/shared-mime-info";
    MimeTypes types;
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    QString type;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.namespaceUri() != ns) continue;
        if (reader.name() == u"mime-type") type = reader.attributes().value("type").toString();
        if (reader.name() == u"glob")
            types.globs[type.toStdString()].push_back(
                reader.attributes().value("pattern").toString().toStdString());
    }
    if (reader.hasError()) types.error = reader.errorString().toStdString();
    return types;
}

TEST_F(Installed, PutsEveryFileInItsPlace) {
    const std::string files[] = {
        DataFolder + "scene.tvk",
        DesktopEntryFile,
        "usr/share/metainfo/cz.tarvik.Tarvik.metainfo.xml",
        "usr/share/mime/packages/tarvik-scene.xml",
        "usr/share/thumbnailers/tarvik.thumbnailer",
        "usr/share/bash-completion/completions/tarvik-scene",
        "usr/share/icons/hicolor/scalable/apps/tarvik.svg",
        "usr/share/icons/hicolor/48x48/apps/tarvik.png",
        "usr/share/icons/hicolor/256x256/apps/tarvik.png",
        "usr/share/man/man1/tarvik.1.gz",
        "usr/share/man/man1/tarvik-scene.1.gz",
        "usr/share/doc/tarvik/copyright",
        "usr/share/doc/tarvik/changelog.gz",
    };
    for (const std::string& file : files) EXPECT_TRUE(fs::is_regular_file(At(file))) << file;
    EXPECT_EQ(ReadWholeFile(At(DataFolder + "scene.tvk")),
              ReadWholeFile((Assets / "scene.tvk").string()));
    for (const auto& texture : fs::directory_iterator(Assets / "textury")) {
        const fs::path installed = At(DataFolder + "textury") / texture.path().filename();
        EXPECT_TRUE(fs::is_regular_file(installed)) << installed;
        EXPECT_EQ(ReadWholeFile(installed.string()), ReadWholeFile(texture.path().string()))
            << installed;
    }

    for (const std::string program : {"tarvik", "tarvik-scene"}) {
        const fs::path real = At(ProgramFolder + program);
        EXPECT_TRUE(fs::is_regular_file(real) && !fs::is_symlink(real)) << real;
        EXPECT_NE(fs::status(real).permissions() & fs::perms::others_exec, fs::perms::none);
    }
    // Every link relative, so that it holds inside the DESTDIR and an unpacked package.
    const std::pair<std::string, std::string> links[] = {
        {"usr/bin/tarvik", ProgramFolder + "tarvik"},
        {"usr/bin/tarvik-scene", ProgramFolder + "tarvik-scene"},
        {ProgramFolder + "scene.tvk", DataFolder + "scene.tvk"},
        {ProgramFolder + "textury", DataFolder + "textury"},
    };
    for (const auto& [link, target] : links) {
        ASSERT_TRUE(fs::is_symlink(At(link))) << link;
        EXPECT_TRUE(fs::read_symlink(At(link)).is_relative()) << link;
        EXPECT_EQ(fs::canonical(At(link)), fs::canonical(At(target))) << link;
    }
}

TEST_F(Installed, DesktopEntryIsValidAndOpensSceneFiles) {
    const std::string entry = At(DesktopEntryFile).string();
    const ToolResult validate = RunProgram(*scratch, "desktop-file-validate", {entry});
    EXPECT_EQ(validate.status, 0) << validate.err;
    EXPECT_EQ(validate.out + validate.err, "") << "warnings or hints";

    auto keys = DesktopEntry(ReadWholeFile(entry));
    EXPECT_EQ(keys["Name"], "Tarvik");
    EXPECT_TRUE(std::regex_search(keys["Comment"], std::regex("scén"))) << "a Czech comment";
    EXPECT_EQ(keys["Exec"], "tarvik %f") << "the program on the path, with the one file chosen";
    EXPECT_TRUE(fs::exists(At("usr/share/icons/hicolor/scalable/apps/" + keys["Icon"] +
                                      ".svg")));

    const MimeTypes types = ReadMimeTypes(
        ReadWholeFile(At("usr/share/mime/packages/tarvik-scene.xml").string()));
    ASSERT_EQ(types.error, "");
    ASSERT_EQ(types.globs.size(), 1u);
    const auto& [type, globs] = *types.globs.begin();
    EXPECT_EQ(globs, std::vector<std::string>{"*.tvk"});
    EXPECT_EQ(keys["MimeType"], type + ";") << "the entry opens the type the XML describes";
}

TEST_F(Installed, SceneFindsItsTexturesInTheProgramsRealFolderBehindTheLink) {
    // "%e%/textury/" in a scene is the folder the program really lies in: the link's folder,
    // usr/bin, holds no textures, and neither does the folder of a copy elsewhere. The demo
    // scene is read as the open dialog offers it, beside the program, and where it lies.
    const std::string scene = scratch->Write("elsewhere/mine.tvk",
                                             ReadWholeFile((Assets / "scene.tvk").string()));
    const std::string tool = At("usr/bin/tarvik-scene").string();
    for (const std::string& file : {At(ProgramFolder + "scene.tvk").string(),
                                    At(DataFolder + "scene.tvk").string(), scene}) {
        const ToolResult check = RunProgram(*scratch, tool, {"check", file});
        EXPECT_EQ(check.status, 0) << check.err;
        EXPECT_EQ(check.out, "0 warnings\n") << file << ":\n" << check.err;
    }
}

TEST_F(Installed, ManualPageDescribesEveryCommandOfTarvikScene) {
    const ToolResult usage =
        RunProgram(*scratch, At("usr/bin/tarvik-scene").string(), {});
    const ToolResult page = RunProgram(
        *scratch, "gzip", {"-dc", At("usr/share/man/man1/tarvik-scene.1.gz").string()});
    ASSERT_EQ(page.status, 0) << page.err;
    EXPECT_TRUE(page.out.starts_with(".TH TARVIK-SCENE 1"));

    const std::regex command(R"((?:usage:)?\s+tarvik-scene (\w+))");
    int commands = 0;
    for (const std::string& line : Lines(usage.err)) {
        std::smatch match;
        if (!std::regex_search(line, match, command)) continue;
        ++commands;
        EXPECT_NE(page.out.find(".B tarvik-scene " + match[1].str() + "\n"), std::string::npos)
            << "the synopsis lacks " << match[1];
        EXPECT_NE(page.out.find(".TP\n.B " + match[1].str() + "\n"), std::string::npos)
            << "no paragraph on " << match[1];
    }
    EXPECT_GE(commands, 5) << usage.err;
}

}  // namespace
