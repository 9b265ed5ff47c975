// tarvik-scene check: one scene per warning, each a small change to a clean scene; the lines
// findings name, and several files at once.
#include <gtest/gtest.h>

#include <filesystem>

#include "ToolRun.h"

namespace {

// A floor of material 1 under a start 0.15 above it: the walker settles and can walk.
struct SceneParts {
    // Each part is a run of whole lines ending in a line break, because With and SceneText join
    // them as plain text. A part that lacked its last break would merge with the line after it.
    std::string globals = "Start=0 0.15 0\n";
    std::string materials = "[mA]\nID=1\nSoubor=a.bmp\n";
    std::string objects = "o1=1 -5 0 -5 5 0 -5 5 0 5 -5 0 5\n";
};

std::string SceneText(const ScopedTempDir& dir, const SceneParts& parts) {
    return "[Globals]\nTexturyDir=" + dir.folder() + "\n" + parts.globals + parts.materials +
           "[Objekty]\n" + parts.objects;
}

// The scene is written into the same folder that TexturyDir names. This lets the UnreadableTexture
// case use s.tvk itself as a texture that exists but has the wrong kind of name.
ToolResult Check(const ScopedTempDir& dir, const SceneParts& parts) {
    dir.Write("a.bmp", WhiteBmp());
    return RunTool(dir, {"check", dir.Write("s.tvk", SceneText(dir, parts))});
}

// The name ends up in the test's own name, so it has to be unique and made of letters, digits or
// underscores. The line is a pattern for GlobMatches and begins after "warning: ".
struct WarningCase {
    const char* name;
    SceneParts parts;
    const char* line;  // the warning's line, its variable middle left out
};

// Changes one part and leaves the other two at their defaults. Text is appended unless replace is
// set, which the Start cases use so that the default Start does not remain beside the new one.
SceneParts With(std::string SceneParts::*part, std::string text, bool replace = false) {
    SceneParts parts;
    parts.*part = replace ? text : parts.*part + text;
    return parts;
}

// Every entry must still load, since the test expects status 0 for all of them. An entry may cause
// further warnings besides the one it names.
std::vector<WarningCase> WarningCases() {
    std::string manyObjects;
    // The names have 42 to 44 characters: 10 of 42, 90 of 43 and 300 of 44 make 17490, which is
    // past the 16384-byte listing even before any separators. Shorter names or fewer rounds could
    // fit in the listing and the warning would not come.
    for (int i = 0; i < 400; ++i)
        manyObjects += "o" + std::string(40, 'x') + std::to_string(i) + "=1 0 0 0\n";
    // Some numbers are worked out from the start at height 0.15: ceilings at 0.6 and 0.4 lie 0.45
    // and 0.25 above the feet, on either side of the crouch height of 0.3 that the dump test
    // shows. In CoplanarOverlap the box covers 4 to 6 in x and z with its bottom face, the fifth,
    // at height 0, so it shares the floor's corner from 4 to 5. IdenticalWalls lists the floor's
    // corners starting from the third, so the match must not depend on which corner comes first.
    return {
        {"MissingTexture", With(&SceneParts::materials, "[mB]\nID=2\nSoubor=none.bmp\n"),
         "[mB] Soubor: texture file \"*none.bmp\" not found: the material (ID 2) is left out"},
        {"UnreadableTexture", With(&SceneParts::materials, "[mB]\nID=2\nSoubor=s.tvk\n"),
         "[mB] Soubor: texture \"*s.tvk\" is no .bmp, .jpg or .tga file*"},
        {"BrokenBmp", With(&SceneParts::materials, "[mB]\nID=2\nSoubor=s.tvk.bmp\n"),
         "[mB] Soubor: texture \"*s.tvk.bmp\" not read: BMP Unit: *"},
        {"DuplicateId", With(&SceneParts::materials, "[mB]\nID=1\nSoubor=a.bmp\n"),
         "[mB] ID: material ID 1 is taken by [mA] already: walls use that one"},
        {"NoMaterial", With(&SceneParts::objects, "o2=7 0 0 -1 1 0 -1 1 1 -1 0 1 -1\n"),
         "[Objekty] o2: material 7 matches no material: the object is neither drawn nor solid"},
        {"MaterialLeftOut",
         {"Start=0 0.15 0\n", "[mA]\nID=1\nSoubor=a.bmp\n[mB]\nID=2\nSoubor=none.bmp\n",
          "o1=1 -5 0 -5 5 0 -5 5 0 5 -5 0 5\nk1=2 0 0 0 1 1 1 1\n"},
         "[Objekty] k1: material 2 matches no material (its texture file is missing)*"},
        {"SlantedWall", With(&SceneParts::objects, "o2=1 0 0 -1 1 0 -2 1 1 -3 0 1 -2\n"),
         "[Objekty] o2: the wall lies in no axis plane: drawn, but it stops nothing"},
        {"CapitalKey", With(&SceneParts::objects, "K1=1 0 0 0 1 1 1 1 1 1 1 1 1\n"),
         "[Objekty] K1: the key begins with \"K\", neither \"k\" (box) nor \"o\" (wall)*"},
        {"CapitalSection", With(&SceneParts::materials, "[Mzed]\nID=3\nSoubor=a.bmp\n"),
         "[Mzed]: the name begins with \"M\": not a material*"},
        {"BeyondListing", With(&SceneParts::objects, manyObjects),
         "[Objekty] o*: object beyond the 16384-byte name listing: never read"},
        {"StartOnFloor", With(&SceneParts::globals, "Start=0 0 0\n", true),
         "[Globals] Start: the walker cannot move from the start position (0 0 0)*"},
        {"NoFloor", With(&SceneParts::globals, "Start=9 1 9\n", true),
         "[Globals] Start: no floor under the start position (9 1 9)*"},
        {"DegenerateWall", With(&SceneParts::objects, "o2=1 0 0 -1 1 0 -1 1 0 -1 2 0 -1\n"),
         "[Objekty] o2: the wall has no area (its corners repeat or lie on one line)*"},
        {"IdenticalWalls", With(&SceneParts::objects, "o2=1 5 0 5 -5 0 5 -5 0 -5 5 0 -5\n"),
         "[Objekty] o2: the wall has the same four corners as [Objekty] o1:*"},
        {"CoplanarOverlap",
         {"Start=0 0.15 0\n", "[mA]\nID=1\nSoubor=a.bmp\n[mB]\nID=2\nSoubor=a.bmp\n",
          "o1=1 -5 0 -5 5 0 -5 5 0 5 -5 0 5\nk2=2 4 0 4 2 2 1 1 1 1 1 1 1\n"},
         "[Objekty] k2: face k25 overlaps [Objekty] o1 in the same plane with another material*"},
        {"TransparentFirst",
         With(&SceneParts::materials,
              "[mG]\nID=2\nSoubor=a.bmp\nPruhledny=1\n[mA]\nID=1\nSoubor=a.bmp\n", true),
         "[mG] Pruhledny: transparent, but listed before the opaque [mA]*"},
        {"ClosedBoxAroundStart", With(&SceneParts::objects, "k1=1 -1 0 -1 2 2 3 1 1 1 1 0 1\n"),
         "[Globals] Start: the start position (0 0.15 0) lies inside the closed box [Objekty] k1*"},
        {"CeilingBelowEyes",
         With(&SceneParts::objects, "o2=1 -1 0.6 -1 1 0.6 -1 1 0.6 1 -1 0.6 1\n"),
         "[Globals] Start: a ceiling, [Objekty] o2, lies 0.45 above the feet*: the walker must "
         "crouch before he can move"},
        {"CeilingBelowCrouch",
         With(&SceneParts::objects, "o2=1 -1 0.4 -1 1 0.4 -1 1 0.4 1 -1 0.4 1\n"),
         "[Globals] Start: a ceiling, [Objekty] o2, lies 0.25 above the feet*: the walker can "
         "never move"},
    };
}

// '*' stands for any text, everything else for itself.
bool GlobMatches(std::string_view pattern, std::string_view text) {
    // The whole text has to match, not just its beginning: a pattern that is used up accepts only
    // a text that is used up too. Patterns that leave the end open therefore finish with a star.
    if (pattern.empty()) return text.empty();
    if (pattern.front() == '*') {
        // The star is tried against ever longer stretches, from nothing up to the whole remaining
        // text, hence <= in the condition. With "*b" and "ab", skip 0 fails on 'a' and skip 1
        // leaves "b", which matches.
        for (std::size_t skip = 0; skip <= text.size(); ++skip)
            if (GlobMatches(pattern.substr(1), text.substr(skip))) return true;
        return false;
    }
    // The emptiness test must come first, as front() of an empty view is undefined.
    return !text.empty() && text.front() == pattern.front() &&
           GlobMatches(pattern.substr(1), text.substr(1));
}

class CheckWarning : public testing::TestWithParam<WarningCase> {};

TEST_P(CheckWarning, IsListedAndCounted) {
    ScopedTempDir dir;
    // Only the BrokenBmp case names this file. It begins with the letters BM but holds no bitmap,
    // so the name is accepted and the reading fails.
    dir.Write("s.tvk.bmp", "BM not really");
    const ToolResult result = Check(dir, GetParam().parts);
    EXPECT_EQ(result.status, 0) << result.err;
    const auto lines = Lines(result.out);
    // Stops the test here when nothing was printed, because back() and end() - 1 below need at
    // least one line.
    ASSERT_FALSE(lines.empty());
    // The last line is the count, so the number of warnings is one less than the number of lines.
    // Two lines mean a single warning and the singular word; this also shows that each warning
    // takes exactly one line.
    EXPECT_EQ(lines.back(),
              std::to_string(lines.size() - 1) + (lines.size() == 2 ? " warning" : " warnings"));
    // The count line is left out of the search. In the pattern the first star takes the folder and
    // the second the line number, which these cases leave unchecked.
    const bool found = std::any_of(lines.begin(), lines.end() - 1, [](const std::string& line) {
        return GlobMatches("*s.tvk:*: warning: " + std::string(GetParam().line), line);
    });
    EXPECT_TRUE(found) << "wanted " << GetParam().line << "\ngot:\n" << result.out;
}

// The case's name replaces the running index, so a failure reads as
// Scenes/CheckWarning.IsListedAndCounted/NoFloor, for example.
INSTANTIATE_TEST_SUITE_P(Scenes, CheckWarning, testing::ValuesIn(WarningCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Check, CleanScenesHaveNoWarnings) {
    // Walls that only touch in one plane, a glass listed last, and a box beside the start with a
    // ceiling above the eyes are all as meant.
    const SceneParts near{"Start=0 0.15 0\n",
                          "[mA]\nID=1\nSoubor=a.bmp\n[mG]\nID=2\nSoubor=a.bmp\nPruhledny=1\n",
                          "o1=1 -5 0 -5 5 0 -5 5 0 5 -5 0 5\no2=2 5 0 -5 7 0 -5 7 0 5 5 0 5\n"
                          "k3=1 2 0 2 1 1 1 1 1 1 1 0 1\no4=1 -5 2 -5 5 2 -5 5 2 5 -5 2 5\n"};
    // In the second scene the two floors share only the edge at x = 5, the box begins at x = 2 and
    // z = 2 while the start is at 0, and the ceiling at height 2 is 1.85 above the feet. Each
    // comes near a warning of the list above without earning it.
    for (const SceneParts& parts : {SceneParts{}, near}) {
        ScopedTempDir dir;
        const ToolResult result = Check(dir, parts);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "0 warnings\n");
    }
}

// Findings name the line of their key, of their section when the key is missing, and of the
// repeated section itself; CR LF line ends count as one.
TEST(Check, FindingsNameTheirLine) {
    for (const std::string lineBreak : {"\n", "\r\n"}) {
        ScopedTempDir dir;
        dir.Write("a.bmp", WhiteBmp());
        std::string text;
        // The position in this list is the line number expected below. SirkaNa1 follows the Soubor
        // of [mB] so that the key's line, 9, differs from both the section's first line, 7, and
        // its last, 10.
        for (const std::string& line : std::vector<std::string>{
                 "[Globals]", "TexturyDir=" + dir.folder(), "Start=0 0.15 0", "[mA]", "ID=1",
                 "Soubor=a.bmp", "[mB]", "ID=2", "Soubor=none.bmp", "SirkaNa1=1", "[mC]", "ID=3",
                 "[mA]", "ID=4", "[Objekty]", "o1=1 -5 0 -5 5 0 -5 5 0 5 -5 0 5"})
            text += line + lineBreak;
        const std::string path = dir.Write("s.tvk", text);
        const ToolResult result = RunTool(dir, {"check", path});
        SCOPED_TRACE(lineBreak.size() == 2 ? "CR LF" : "LF");
        EXPECT_EQ(result.status, 0);
        const auto lines = Lines(result.out);
        // The pattern starts with the full path, so the finding has to name the file exactly as it
        // was given on the command line.
        const auto has = [&](const std::string& wanted) {
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return GlobMatches(path + wanted, line);
            });
        };
        EXPECT_TRUE(has(":13: warning: [mA]: the section appears again (first on line 4)*"))
            << result.out;
        EXPECT_TRUE(has(":9: warning: [mB] Soubor: texture file*")) << result.out;
        // [mC] has no Soubor key at all, so its finding falls back to the section's line, 11.
        EXPECT_TRUE(has(":11: warning: [mC] Soubor: texture file*")) << result.out;
    }
}

// The 'a' stands where the box's third face switch belongs. Unlike a warning, a failed load gives
// status 1.
TEST(Check, LoadFailureNamesItsValueAndFails) {
    ScopedTempDir dir;
    const ToolResult result =
        Check(dir, With(&SceneParts::objects, "k2=1 0 0 0 1 1 1 1 1 a 1 1 1\n"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Lines(result.out).front(),
              dir.folder() +
                  "s.tvk:9: error: [Objekty] k2: load fails: 'a' is not a valid floating point "
                  "value");
}

// Several files: each finding names its own, the count covers all, and one that is missing or
// fails to load makes the status 1 without stopping the others.
TEST(Check, SeveralFiles) {
    // The files are written here rather than through Check, which would put each scene into the
    // same s.tvk.
    ScopedTempDir dir;
    dir.Write("a.bmp", WhiteBmp());
    const SceneParts clean;
    const std::string good = dir.Write("good.tvk", SceneText(dir, clean));
    const std::string warned =
        dir.Write("warned.tvk", SceneText(dir, With(&SceneParts::objects, "o2=7 0 0 0\n")));
    const std::string broken =
        dir.Write("broken.tvk", SceneText(dir, With(&SceneParts::objects, "o2=x\n")));

    ToolResult result = RunTool(dir, {"check", good, warned});
    EXPECT_EQ(result.status, 0);
    // The whole output is compared, which also proves that the clean file adds no line of its own.
    EXPECT_EQ(Lines(result.out),
              (std::vector<std::string>{
                  warned + ":9: warning: [Objekty] o2: material 7 matches no material: the "
                           "object is neither drawn nor solid",
                  "1 warning"}));

    // The file with the warning comes last, so its line appears only if the run went on past both
    // the broken and the missing file.
    result = RunTool(dir, {"check", broken, dir.folder() + "none.tvk", warned});
    EXPECT_EQ(result.status, 1);
    const auto lines = Lines(result.out);
    // The three lines are the error, the warning and the count. The missing file adds none here,
    // as its message goes to standard error.
    ASSERT_EQ(lines.size(), 3u) << result.out;
    EXPECT_TRUE(lines[0].starts_with(broken + ":9: error: [Objekty] o2: load fails")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with(warned + ":9: warning:")) << lines[1];
    EXPECT_NE(result.err.find("none.tvk: no such file"), std::string::npos);
}

// Textures in a folder beside the scene are found from any working folder.
TEST(Check, RelativeTextureFolderLiesBesideTheScene) {
    ScopedTempDir dir;
    dir.Write("scenes/textury/a.bmp", WhiteBmp());
    const SceneParts parts;
    dir.Write("scenes/s.tvk", "[Globals]\nTexturyDir=textury/\n" + parts.globals + parts.materials +
                                  "[Objekty]\n" + parts.objects);
    // The working folder belongs to the whole process, so it is kept and put back at the end. The
    // checks in between are EXPECT, since a failing ASSERT would return before that.
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // The working folder is the parent of scenes and has no textury of its own, so a.bmp is found
    // only if the folder is taken from the scene's place, for the absolute and the relative name
    // alike.
    for (const std::string& scene : {dir.folder() + "scenes/s.tvk", std::string("scenes/s.tvk")}) {
        const ToolResult result = RunTool(dir, {"check", scene});
        EXPECT_EQ(result.status, 0) << scene;
        EXPECT_EQ(result.out, "0 warnings\n") << scene;
    }
    std::filesystem::current_path(started);
}

TEST(Check, MissingSceneFileFails) {
    ScopedTempDir dir;
    const ToolResult result = RunTool(dir, {"check", dir.folder() + "none.tvk"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("no such file"), std::string::npos);
}

}  // namespace
