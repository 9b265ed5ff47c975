// The Debian package made from this build with cpack: Debian's checker, lintian, finds no error
// or warning in it; AppStream's validator accepts its metainfo, which names the package's own
// desktop entry and scene type; and the version of project() is the one that both programs
// print and that the manual pages, the package, its changelog and the metainfo's release name.
#include <gtest/gtest.h>

#include <QXmlStreamReader>
#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>

#include "support/TestSupport.h"
#include "tools/ToolRun.h"

namespace {

namespace fs = std::filesystem;

const std::string MetainfoFile = "usr/share/metainfo/cz.tarvik.Tarvik.metainfo.xml";

// The lines of a checker's report that are errors or warnings ("E: ...", "W: ...").
std::vector<std::string> ErrorsAndWarnings(const std::string& report) {
    std::vector<std::string> found;
    for (const std::string& line : Lines(report))
        if (line.starts_with("E:") || line.starts_with("W:")) found.push_back(line);
    return found;
}

// The first group of the pattern's first match in the text; empty when it does not match.
std::string Find(const std::string& text, const std::string& pattern) {
    std::smatch match;
    return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : "";
}

// One package for the whole suite, unpacked: the tests only read it.
class Package : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        scratch = std::make_unique<ScopedTempDir>();
        made = RunProgram(*scratch, TARVIK_CPACK_COMMAND,
                          {"-G", "DEB", "--config", TARVIK_BINARY_DIR "/CPackConfig.cmake", "-B",
                           scratch->folder() + "out"});
        for (const auto& entry : fs::directory_iterator(scratch->path() / "out"))
            if (entry.path().extension() == ".deb") deb = entry.path().string();
        if (!deb.empty()) RunProgram(*scratch, "dpkg-deb", {"-x", deb, At("").string()});
    }
    static void TearDownTestSuite() { scratch.reset(); }
    void SetUp() override {
        ASSERT_EQ(made.status, 0) << made.out << made.err;
        ASSERT_FALSE(deb.empty()) << made.out;
    }

    static fs::path At(const std::string& path) { return scratch->path() / "root" / path; }
    static std::string Unzipped(const std::string& path) {
        return RunProgram(*scratch, "gzip", {"-dc", At(path).string()}).out;
    }

    static std::unique_ptr<ScopedTempDir> scratch;
    static ToolResult made;
    static std::string deb;
};

std::unique_ptr<ScopedTempDir> Package::scratch;
ToolResult Package::made;
std::string Package::deb;

TEST_F(Package, LintianFindsNoErrorOrWarning) {
    const ToolResult lintian =
        RunProgram(*scratch, "lintian", {"--display-info", "--pedantic", "--fail-on", "error,warning", deb});
    std::cout << "lintian " << fs::path(deb).filename().string() << ":\n" << lintian.out;
    EXPECT_EQ(lintian.status, 0) << lintian.out << lintian.err;
    EXPECT_EQ(ErrorsAndWarnings(lintian.out), std::vector<std::string>{});
}

TEST_F(Package, MetainfoPassesTheValidatorAndNamesThePackagesEntryAndType) {
    const ToolResult validate =
        RunProgram(*scratch, "appstreamcli", {"validate", "--no-net", At(MetainfoFile).string()});
    std::cout << "appstreamcli validate --no-net:\n" << validate.out;
    EXPECT_EQ(validate.status, 0) << validate.out << validate.err;
    EXPECT_EQ(ErrorsAndWarnings(validate.out), std::vector<std::string>{});

    const std::string metainfo = ReadWholeFile(At(MetainfoFile).string());
    const std::string id = Find(metainfo, "<id>([^<]+)</id>");
    const std::string launchable = Find(metainfo, R"re(<launchable type="desktop-id">([^<]+)<)re");
    EXPECT_EQ(launchable, id + ".desktop") << "the desktop entry is named by the id";
    const std::string entry = ReadWholeFile(At("usr/share/applications/" + launchable).string());
    ASSERT_NE(entry, "") << launchable << " is not in the package";

    const std::string type = Find(metainfo, "<mediatype>([^<]+)</mediatype>");
    EXPECT_NE(entry.find("\nMimeType=" + type + ";\n"), std::string::npos) << type;
    const std::string mime = ReadWholeFile(At("usr/share/mime/packages/tarvik-scene.xml").string());
    EXPECT_EQ(Find(mime, R"re(<mime-type type="([^"]+)")re"), type);
}

TEST_F(Package, EveryPlaceNamesTheProjectsVersion) {
    const std::string version = TARVIK_PROJECT_VERSION;
    const std::string tarvik = RunProgram(*scratch, At("usr/bin/tarvik").string(), {"--version"}).out;
    const std::string tool =
        RunProgram(*scratch, At("usr/bin/tarvik-scene").string(), {"--version"}).out;
    const std::string package = RunProgram(*scratch, "dpkg-deb", {"-f", deb, "Version"}).out;
    const std::string changelog = Unzipped("usr/share/doc/tarvik/changelog.gz");
    const std::string metainfo = ReadWholeFile(At(MetainfoFile).string());
    const std::string manTitle = R"re(^\.TH \S+ 1 "[^"]*" "Tarvik ([^"]+)")re";

    const std::pair<const char*, std::string> places[] = {
        {"tarvik --version", Find(tarvik, R"(^Tarvik (\S+)\n$)")},
        {"tarvik-scene --version", Find(tool, R"(^tarvik-scene (\S+)\n$)")},
        {"tarvik.1", Find(Unzipped("usr/share/man/man1/tarvik.1.gz"), manTitle)},
        {"tarvik-scene.1", Find(Unzipped("usr/share/man/man1/tarvik-scene.1.gz"), manTitle)},
        {"the package", Find(package, R"(^(\S+)\n$)")},
        {"the changelog's first entry", Find(changelog, R"(^tarvik \(([^)]+)\))")},
        {"the metainfo's release", Find(metainfo, R"re(<release version="([^"]+)")re")},
    };
    for (const auto& [place, found] : places) EXPECT_EQ(found, version) << place;

    // The release's date is the changelog entry's, in the metainfo and on the manual pages.
    const std::string entryDate = Find(changelog, R"(\n -- [^\n]*>  (\w{3}, [^\n]+))");
    const std::string date = RunProgram(*scratch, "date", {"-u", "-d", entryDate, "+%F"}).out;
    EXPECT_EQ(Find(metainfo, R"re(<release [^>]*date="([^"]+)")re") + "\n", date);
    EXPECT_EQ(Find(Unzipped("usr/share/man/man1/tarvik.1.gz"), R"re(^\.TH \S+ 1 "([^"]+)")re") + "\n",
              date);
}

}  // namespace
