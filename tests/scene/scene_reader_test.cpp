// The scene file reader: the worked example, the conversions, the kinds of objects, failures
// and hostile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/Ini.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "scene/SceneReader.h"
#include "support/TestSupport.h"

namespace {

constexpr char NotANumber[] = "' is not a valid floating point value";

std::string ConversionMessage(const std::string& token) {
    return "'" + token + NotANumber;
}

// Scene files are written into a fresh folder that also serves as the executable's folder.
class SceneReaderTest : public ::testing::Test {
  protected:
    SceneReaderTest() {
        SetExecutableFolder(dir.folder());
        SetDecimalSeparator('.');
    }
    ~SceneReaderTest() override { SetDecimalSeparator('.'); }

    // Loads the scene text; returns the conversion failure's message, or "" on success.
    std::string Load(const std::string& text) {
        path = dir.Write("scene.tvk", text);
        failedAt.reset();
        try {
            sources = LoadScene(scene, path, loader);
        } catch (const SceneLoadError& error) {
            failedAt = error.Place();
            return error.what();
        }
        return "";
    }

    std::vector<std::string> WallNames() const {
        std::vector<std::string> names;
        for (const TZed& wall : scene.Walls) names.push_back(wall.Name);
        return names;
    }

    std::vector<int32_t> MaterialIds() const {
        std::vector<int32_t> ids;
        for (const TMaterial& material : scene.Materials) ids.push_back(material.ID);
        return ids;
    }

    // The executable's folder without its trailing separator, as "%e%" gives it.
    std::string E() const { return dir.path().string(); }

    ScopedTempDir dir;
    std::string path;
    TScene scene;
    TSceneSources sources;
    std::optional<TValuePlace> failedAt;  // of the last load, when it failed
    std::vector<std::string> loaded;
    TextureLoader loader = [this](const std::string& fileName, uint32_t& texture) {
        loaded.push_back(fileName);
        texture = static_cast<uint32_t>(loaded.size());
    };
};

struct ExpectedWall {
    const char* name;
    std::optional<int32_t> material;
    std::array<TVertex, 4> corners;
    uint8_t plane;
};

void ExpectWalls(const TWallList& walls, const std::vector<ExpectedWall>& expected) {
    ASSERT_EQ(walls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TZed& wall = walls[i];
        const ExpectedWall& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(wall.Name, e.name);
        if (e.material) {
            ASSERT_NE(wall.Material, nullptr);
            EXPECT_EQ(wall.Material->ID, *e.material);
        } else {
            EXPECT_EQ(wall.Material, nullptr);
        }
        const TVertex* corners[] = {&wall.P1, &wall.P2, &wall.P3, &wall.P4};
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(corners[c]->x, e.corners[c].x) << "corner " << c + 1;
            EXPECT_EQ(corners[c]->y, e.corners[c].y) << "corner " << c + 1;
            EXPECT_EQ(corners[c]->z, e.corners[c].z) << "corner " << c + 1;
        }
        EXPECT_EQ(wall.Plane, e.plane);
    }
}

constexpr char WorkedExample[] = R"([Globals]
Start=0 0 5
TexturyDir=%e%\textury\
[mZed]
ID=1
Soubor=cihly.bmp
SirkaNa1=0.5
VyskaNa1=0.5
[mPodlaha]
ID=2
Soubor=dlazba.jpg
[mSklo]
ID=3
Soubor=sklo.tga
Pruhledny=1
[Objekty]
o1=2 -5 0 -5 5 0 -5 5 0 5 -5 0 5
k1=1 -1 0 -1 2 2 3 1 1 1 1 0 1
)";

TEST_F(SceneReaderTest, ReadsTheWorkedExample) {
    for (const char* name : {"cihly.bmp", "dlazba.jpg", "sklo.tga"}) {
        dir.Write(std::string("textury/") + name, "");
    }
    ASSERT_EQ(Load(WorkedExample), "");

    EXPECT_EQ(scene.SceneScale, 1);
    EXPECT_EQ(scene.StandHeight, 0.9);
    EXPECT_EQ(scene.CrouchHeight, 0.3);
    EXPECT_EQ(scene.StartPos.x, 0);
    EXPECT_EQ(scene.StartPos.y, 0);
    EXPECT_EQ(scene.StartPos.z, 5);
    EXPECT_EQ(scene.StartPitch, 0);
    EXPECT_EQ(scene.StartYaw, 0);
    EXPECT_EQ(scene.JumpSpeed, 0.01);

    const std::string folder = E() + "\\textury\\";
    ASSERT_EQ(scene.Materials.size(), 3u);
    const struct {
        int32_t id;
        std::string file;
        double w, h;
        bool transparent;
    } materials[] = {{1, folder + "cihly.bmp", 0.5, 0.5, false},
                     {2, folder + "dlazba.jpg", 1, 1, false},
                     {3, folder + "sklo.tga", 1, 1, true}};
    for (std::size_t i = 0; i < 3; ++i) {
        const TMaterial& m = scene.Materials[i];
        EXPECT_EQ(m.ID, materials[i].id);
        EXPECT_EQ(m.FileName, materials[i].file);
        EXPECT_EQ(m.TilesPerUnitW, materials[i].w);
        EXPECT_EQ(m.TilesPerUnitH, materials[i].h);
        EXPECT_EQ(m.Transparent, materials[i].transparent);
        EXPECT_FALSE(m.Passable);
        EXPECT_EQ(m.Texture, i + 1);
    }
    EXPECT_EQ(loaded, (std::vector<std::string>{folder + "cihly.bmp", folder + "dlazba.jpg",
                                                folder + "sklo.tga"}));

    ExpectWalls(scene.Walls,
                {
                    {"o1", 2, {{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}}, PlaneY},
                    {"k11", 1, {{{-1, 0, -1}, {1, 0, -1}, {1, 3, -1}, {-1, 3, -1}}}, PlaneZ},
                    {"k12", 1, {{{1, 0, -1}, {1, 0, 1}, {1, 3, 1}, {1, 3, -1}}}, PlaneX},
                    {"k13", 1, {{{1, 0, 1}, {-1, 0, 1}, {-1, 3, 1}, {1, 3, 1}}}, PlaneZ},
                    {"k14", 1, {{{-1, 0, 1}, {-1, 0, -1}, {-1, 3, -1}, {-1, 3, 1}}}, PlaneX},
                    {"k16", 1, {{{-1, 3, -1}, {1, 3, -1}, {1, 3, 1}, {-1, 3, 1}}}, PlaneY},
                });
}

TEST_F(SceneReaderTest, MissingTextureLeavesTheMaterialOutAndItsWallsWithout) {
    dir.Write("textury/dlazba.jpg", "");
    dir.Write("textury/sklo.tga", "");
    ASSERT_EQ(Load(WorkedExample), "");

    EXPECT_EQ(MaterialIds(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(loaded.size(), 2u);
    ASSERT_EQ(scene.Walls.size(), 6u);
    EXPECT_EQ(scene.Walls[0].Material, &scene.Materials[0]);
    for (std::size_t i = 1; i < 6; ++i) EXPECT_EQ(scene.Walls[i].Material, nullptr);
}

TEST_F(SceneReaderTest, BoxFacesFollowTheFaceOrderAndSizeOrder) {
    // Corner (1, 2, 3); sizes x 4, z 5, y 6, all different so no two can be confused.
    ASSERT_EQ(Load("[Objekty]\nk7=0 1 2 3 4 5 6 1 1 1 1 1 1\n"), "");
    ExpectWalls(scene.Walls,
                {
                    {"k71", {}, {{{1, 2, 3}, {5, 2, 3}, {5, 8, 3}, {1, 8, 3}}}, PlaneZ},
                    {"k72", {}, {{{5, 2, 3}, {5, 2, 8}, {5, 8, 8}, {5, 8, 3}}}, PlaneX},
                    {"k73", {}, {{{5, 2, 8}, {1, 2, 8}, {1, 8, 8}, {5, 8, 8}}}, PlaneZ},
                    {"k74", {}, {{{1, 2, 8}, {1, 2, 3}, {1, 8, 3}, {1, 8, 8}}}, PlaneX},
                    {"k75", {}, {{{1, 2, 3}, {5, 2, 3}, {5, 2, 8}, {1, 2, 8}}}, PlaneY},
                    {"k76", {}, {{{1, 8, 3}, {5, 8, 3}, {5, 8, 8}, {1, 8, 8}}}, PlaneY},
                });
}

TEST_F(SceneReaderTest, BoxFacesShareTheirPlaneCoordinateExactly) {
    // 0.1 + 0.2 is not 0.3 in doubles: every corner of a side must still agree.
    ASSERT_EQ(Load("[Objekty]\nk1=0 0.1 0.1 0.1 0.2 0.2 0.2 1 1 1 1 1 1\n"), "");
    const uint8_t planes[] = {PlaneZ, PlaneX, PlaneZ, PlaneX, PlaneY, PlaneY};
    ASSERT_EQ(scene.Walls.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(scene.Walls[i].Plane, planes[i]) << i;
}

struct GlobalsCase {
    const char* text;
    double scale, stand, crouch;
    TVertex start;
    double pitch, yaw, jump;
};

TEST_F(SceneReaderTest, ReadsSceneParametersWithTheirDefaults) {
    const GlobalsCase cases[] = {
        {"", 1, 0.9, 0.3, {0, 0, 0}, 0, 0, 0.01},
        {"[Globals]\nMeritko=2\nVyska=1.7\nSkrceni=0.5\nStart=1 2 3\nNatoceni=10 20\n"
         "Vyskok=0.2",
         2,
         1.7,
         0.5,
         {1, 2, 3},
         10,
         20,
         0.2},
        // Present but empty reads as 0, unlike a missing key.
        {"[Globals]\nMeritko=\nVyska=", 0, 0, 0.3, {0, 0, 0}, 0, 0, 0.01},
        {"[Globals]\nStart=1 2\nNatoceni=15", 1, 0.9, 0.3, {1, 2, 0}, 15, 0, 0.01},
        {"[globals]\nStart=  -1.5    2e1   0.5  7\nVYSKOK=1E-2",
         1,
         0.9,
         0.3,
         {-1.5, 20, 0.5},
         0,
         0,
         0.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Load(c.text), "");
        EXPECT_EQ(scene.SceneScale, c.scale);
        EXPECT_EQ(scene.StandHeight, c.stand);
        EXPECT_EQ(scene.CrouchHeight, c.crouch);
        EXPECT_EQ(scene.StartPos.x, c.start.x);
        EXPECT_EQ(scene.StartPos.y, c.start.y);
        EXPECT_EQ(scene.StartPos.z, c.start.z);
        EXPECT_EQ(scene.StartPitch, c.pitch);
        EXPECT_EQ(scene.StartYaw, c.yaw);
        EXPECT_EQ(scene.JumpSpeed, c.jump);
    }
}

TEST_F(SceneReaderTest, ScaleAppliesToWallsButNotToTheStart) {
    ASSERT_EQ(Load("[Globals]\nMeritko=2\nStart=1 1 1\nVyska=1\n"
                   "[Objekty]\no1=0 1 2 3 1 2 5 1 4 5 1 4 3\n"),
              "");
    ExpectWalls(scene.Walls,
                {{"o1", {}, {{{2, 4, 6}, {2, 4, 10}, {2, 8, 10}, {2, 8, 6}}}, PlaneX}});
    EXPECT_EQ(scene.StartPos.x, 1);
    EXPECT_EQ(scene.StandHeight, 1);
}

struct MaterialCase {
    const char* section;
    bool present = false;
    int32_t id = 0;
    double w = 1, h = 1;
    bool passable = false, transparent = false;
};

TEST_F(SceneReaderTest, ReadsMaterialSections) {
    dir.Write("a.bmp", "");
    const MaterialCase cases[] = {
        {"[mA]\nSoubor=a.bmp", true, 0, 1, 1, false, false},
        {"[ma]\nSoubor=a.bmp\nID=-4\nSirkaNa1=2.5\nVyskaNa1=0.25", true, -4, 2.5, 0.25, false,
         false},
        // The ID is an integer: a fraction is no integer and gives the default.
        {"[mA]\nSoubor=a.bmp\nID=1.0", true, 0, 1, 1, false, false},
        {"[mA]\nSoubor=a.bmp\nID=1.5", true, 0, 1, 1, false, false},
        {"[mA]\nSoubor=a.bmp\nID=$1F", true, 31, 1, 1, false, false},
        // Both tilings come from "SirkaNa1" joined with "VyskaNa1".
        {"[mA]\nSoubor=a.bmp\nSirkaNa1=2 3\nVyskaNa1=7", true, 0, 2, 3, false, false},
        {"[mA]\nSoubor=a.bmp\nSirkaNa1=\nVyskaNa1=4", true, 0, 4, 0, false, false},
        {"[mA]\nSoubor=a.bmp\nPruchozi=true\nPruhledny=2", true, 0, 1, 1, false, true},
        {"[mA]\nSoubor=a.bmp\nPruchozi=-1\nPruhledny=0", true, 0, 1, 1, true, false},
        {"[mA]\nSoubor=a.bmp\nPruchozi=1\nPruhledny=", true, 0, 1, 1, true, false},
        {"[Mzed]\nSoubor=a.bmp", false},
        {"[zed]\nSoubor=a.bmp", false},
        {"[mA]\nSoubor=missing.bmp", false},
        {"[mA]", false},  // "x" in the executable's folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        ASSERT_EQ(Load(c.section), "");
        if (!c.present) {
            EXPECT_TRUE(scene.Materials.empty());
            continue;
        }
        ASSERT_EQ(scene.Materials.size(), 1u);
        const TMaterial& m = scene.Materials[0];
        EXPECT_EQ(m.FileName, dir.folder() + "a.bmp");
        EXPECT_EQ(m.ID, c.id);
        EXPECT_EQ(m.TilesPerUnitW, c.w);
        EXPECT_EQ(m.TilesPerUnitH, c.h);
        EXPECT_EQ(m.Passable, c.passable);
        EXPECT_EQ(m.Transparent, c.transparent);
    }
}

TEST_F(SceneReaderTest, TextureFolderIsAPlainPrefix) {
    dir.Write("texturya.bmp", "");
    dir.Write("abs.bmp", "");
    dir.Write("%E%/a.bmp", "");
    const struct {
        const char* text;
        std::string file;
    } cases[] = {
        {"[Globals]\nTexturyDir=%e%/textury\n[mA]\nSoubor=a.bmp", E() + "/texturya.bmp"},
        {"[Globals]\nTexturyDir=\n[mA]\nSoubor=%e%/abs.bmp", E() + "/abs.bmp"},
        // Case-sensitive: "%E%" stays, a relative folder beside the scene.
        {"[Globals]\nTexturyDir=%E%/\n[mA]\nSoubor=a.bmp", dir.folder() + "%E%/a.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Load(c.text), "");
        ASSERT_EQ(scene.Materials.size(), 1u);
        EXPECT_EQ(scene.Materials[0].FileName, c.file);
    }
}

// Started from another folder, a relative texture path still leads beside the scene file.
TEST_F(SceneReaderTest, RelativeTexturePathsLieBesideTheScene) {
    dir.Write("scenes/textury/a.bmp", "");
    dir.Write("scenes/b.bmp", "");
    dir.Write("elsewhere/textury/a.bmp", "");  // where the working folder would lead
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(dir.path() / "elsewhere");
    const std::string scenes = dir.folder() + "scenes/";
    const struct {
        std::string path;  // of the scene, absolute or from the working folder
        std::string text;
        std::string file;
    } cases[] = {
        {scenes + "s.tvk", "[Globals]\nTexturyDir=textury/\n[mA]\nSoubor=a.bmp",
         scenes + "textury/a.bmp"},
        {scenes + "s.tvk", "[Globals]\nTexturyDir=textury\\\n[mA]\nSoubor=a.bmp",
         scenes + "textury\\a.bmp"},
        {scenes + "s.tvk", "[Globals]\nTexturyDir=\n[mA]\nSoubor=b.bmp", scenes + "b.bmp"},
        {"../scenes/s.tvk", "[Globals]\nTexturyDir=textury/\n[mA]\nSoubor=a.bmp",
         "../scenes/textury/a.bmp"},
        // Absolute folders and "%e%" are as they were.
        {scenes + "s.tvk", "[Globals]\nTexturyDir=%e%/scenes/\n[mA]\nSoubor=b.bmp",
         E() + "/scenes/b.bmp"},
        {scenes + "s.tvk", "[Globals]\nTexturyDir=\n[mA]\nSoubor=" + scenes + "b.bmp",
         scenes + "b.bmp"},
        {scenes + "s.tvk", "[Globals]\nTexturyDir=" + scenes + "\n[mA]\nSoubor=b.bmp",
         scenes + "b.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(dir.path() / "scenes/s.tvk", std::ios::binary | std::ios::trunc) << c.text;
        LoadScene(scene, c.path, loader);
        ASSERT_EQ(scene.Materials.size(), 1u);
        EXPECT_EQ(scene.Materials[0].FileName, c.file);
    }
    std::filesystem::current_path(started);
}

TEST_F(SceneReaderTest, DuplicateIdsResolveToTheFirstMaterial) {
    dir.Write("a.bmp", "");
    dir.Write("b.bmp", "");
    ASSERT_EQ(Load("[mB]\nID=1\nSoubor=b.bmp\n[mA]\nID=1\nSoubor=a.bmp\n"
                   "[Objekty]\no1=1 0 0 0 1 0 0 1 1 0 0 1 0\n"),
              "");
    ASSERT_EQ(scene.Materials.size(), 2u);
    ASSERT_EQ(scene.Walls.size(), 1u);
    EXPECT_EQ(scene.Walls[0].Material, &scene.Materials[0]);
    EXPECT_EQ(scene.Walls[0].Material->FileName, dir.folder() + "b.bmp");
}

TEST_F(SceneReaderTest, MaterialNumbersRoundHalfToEven) {
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) dir.Write(name, "");
    const std::string materials =
        "[m0]\nID=0\nSoubor=a.bmp\n[m1]\nID=1\nSoubor=b.bmp\n[m2]\nID=2\nSoubor=c.bmp\n";
    const struct {
        const char* number;
        std::optional<int32_t> id;
    } cases[] = {
        {"1.5", 2}, {"2.5", 2},    {"0.5", 0},     {"-0.5", 0},        {"1.4999", 1},
        {"3", {}},  {"1e300", {}}, {"-1e300", {}}, {"4294967297", {}},  // 2^32 + 1 must not wrap to
                                                                        // 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_EQ(Load(materials + "[Objekty]\no1=" + c.number + " 0 0 0 1 0 0 1 1 0 0 1 0\n"), "");
        ASSERT_EQ(scene.Walls.size(), 1u);
        if (c.id) {
            ASSERT_NE(scene.Walls[0].Material, nullptr);
            EXPECT_EQ(scene.Walls[0].Material->ID, *c.id);
        } else {
            EXPECT_EQ(scene.Walls[0].Material, nullptr);
        }
    }
}

TEST_F(SceneReaderTest, ObjectKindsAndFaceFlags) {
    const struct {
        const char* objects;
        std::vector<std::string> walls;
    } cases[] = {
        {"k1=1 0 0 0 1 1 1", {}},  // no flags, no faces
        {"k1=1 0 0 0 1 1 1 1.0 0 0 0 0 0", {"k11"}},
        {"k1=1 0 0 0 1 1 1 2 1 1e0 0.999 -1 1", {"k12", "k13", "k16"}},
        {"k1=1 0 0 0 1 1 1 1 1 1 1 1 1 1 1", {"k11", "k12", "k13", "k14", "k15", "k16"}},
        {"K1=1 0 0 0 1 1 1 1 1 1 1 1 1", {}},
        {"O1=1 0 0 0 1 0 0 1 1 0 0 1 0", {}},
        {"x1=1 word", {}},  // only the first number of another kind is read
        {"k1=\no2=", {}},
        {"o1=1 0 0 0 1 0 0", {"o1"}},  // missing numbers read as 0
        {"o1=  1   0  0 0    1 0 0 1 1 0 0 1 0  \nk2=0 0 0 0 1 1 1 0 0 0 0 0 1", {"o1", "k26"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objects);
        ASSERT_EQ(Load(std::string("[Objekty]\n") + c.objects), "");
        EXPECT_EQ(WallNames(), c.walls);
    }
}

// An object's value read alone makes the walls the reader makes of it in the file: scaled,
// with the first material of its number, a box's faces by their flags, named by key and face.
TEST_F(SceneReaderTest, ObjectWallsAreTheReadersWalls) {
    for (const char* name : {"a.bmp", "b.bmp"}) dir.Write(name, "");
    const std::string head =
        "[Globals]\nMeritko=1.5\n[mB]\nID=2\nSoubor=b.bmp\n"
        "[mA]\nID=2\nSoubor=a.bmp\n[mC]\nID=3\nSoubor=a.bmp\n[Objekty]\n";
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"oWall", "2 -6 0 -2  -1 0 -2  -1 3 -2  -6 3 -2"},
        {"kBox", "3.5 0.1 0 -7  5.25 1 3  1 0 1 1 0 1"},
        {"kNone", "9 0 0 0 1 1 1 1 1"},
        {"oShort", "2.5 1 2 3"},
        {"xOther", "2 0 0 0 1 0 0 1 1 0 0 1 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_EQ(Load(head + c.key + "=" + c.value + "\n"), "");
        const TWallList walls = ObjectWalls(scene, c.key, c.value);
        ASSERT_EQ(walls.size(), scene.Walls.size());
        for (std::size_t i = 0; i < walls.size(); ++i) {
            const TZed &made = walls[i], &read = scene.Walls[i];
            EXPECT_TRUE(made.P1 == read.P1 && made.P2 == read.P2 && made.P3 == read.P3 &&
                        made.P4 == read.P4);
            EXPECT_EQ(made.Material, read.Material);
            EXPECT_EQ(made.Name, read.Name);
            EXPECT_EQ(made.Plane, read.Plane);
        }
    }
    EXPECT_THROW(ObjectWalls(scene, "o1", "1 0 x"), AppError);
}

// The failure names the value that holds the malformed number: its section, its key, and the
// key's line; a tiling belongs to the key whose text holds the failing number.
TEST_F(SceneReaderTest, MalformedNumberStopsTheLoadKeepingWhatWasRead) {
    dir.Write("a.bmp", "");
    const struct {
        const char* text;
        std::string token;
        std::size_t materials;
        std::vector<std::string> walls;
        int line;
        const char* section;
        const char* key;
    } cases[] = {
        {"[Objekty]\no1=1 0\t0 0", "0\t0", 0, {}, 2, "Objekty", "o1"},
        {"[Globals]\nMeritko=0,5", "0,5", 0, {}, 2, "Globals", "Meritko"},
        {"[globals]\n\nVyska=1.0.0", "1.0.0", 0, {}, 3, "Globals", "Vyska"},
        {"[Globals]\nStart=1 2 3x", "3x", 0, {}, 2, "Globals", "Start"},
        {"[mA]\nSoubor=a.bmp\n[mB]\nSoubor=a.bmp\nSirkaNa1=1x", "1x", 1, {}, 5, "mB", "SirkaNa1"},
        {"[mA]\nSoubor=a.bmp\nSirkaNa1=1 q", "q", 0, {}, 3, "mA", "SirkaNa1"},
        {"[mA]\nVyskaNa1=inf\nSoubor=a.bmp", "inf", 0, {}, 2, "mA", "VyskaNa1"},
        {"[Objekty]\nx1=abc 1", "abc", 0, {}, 2, "Objekty", "x1"},
        {"[mA]\nSoubor=a.bmp\n[Objekty]\no1=0 0 0 0 1 0 0 1 1 0 0 1 0\n"
         "k2=0 0 0 0 1 1 1 1 1 bad 1\no3=0",
         "bad",
         1,
         {"o1", "k21", "k22"},
         5,
         "Objekty",
         "k2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Load(c.text), ConversionMessage(c.token));
        EXPECT_EQ(scene.Materials.size(), c.materials);
        EXPECT_EQ(WallNames(), c.walls);
        ASSERT_TRUE(failedAt);
        EXPECT_EQ(failedAt->file, path);
        EXPECT_EQ(failedAt->line, c.line);
        EXPECT_EQ(failedAt->section, c.section);
        EXPECT_EQ(failedAt->key, c.key);
    }
}

// Every material section with its line and the texture file built for it, left out or not;
// every object with a value, with its key's line and material number; each wall's object.
TEST_F(SceneReaderTest, RecordsWhereEachRecordCameFrom) {
    dir.Write("a.bmp", "");
    dir.Write("b.bmp", "");
    ASSERT_EQ(Load("[Globals]\nTexturyDir=%e%/\n"      // 1-2
                   "[mA]\nID=1\nSoubor=a.bmp\n"        // 3-5
                   "[mGone]\nID=2\nSoubor=none.bmp\n"  // 6-8
                   "[mB]\nID=3\nSoubor=b.bmp\n"        // 9-11
                   "[Objekty]\n"                       // 12
                   "o1=3 0 0 0 1 0 0 1 1 0 0 1 0\n"    // 13
                   "xz=1\n"                            // 14
                   "k2=1.5 0 0 0 1 1 1 1 0 1 0 0 1\n"  // 15
                   "empty=\n"),
              "");
    const std::string folder = E() + "/";
    EXPECT_EQ(sources.file, path);
    EXPECT_EQ(sources.textureFolder, folder);

    ASSERT_EQ(sources.materials.size(), 3u);
    const struct {
        const char* section;
        int line;
        const char* file;
        int32_t id;
        std::optional<std::size_t> material;
    } materials[] = {
        {"mA", 3, "a.bmp", 1, 0}, {"mGone", 6, "none.bmp", 2, {}}, {"mB", 9, "b.bmp", 3, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(materials[i].section);
        EXPECT_EQ(sources.materials[i].section, materials[i].section);
        EXPECT_EQ(sources.materials[i].line, materials[i].line);
        EXPECT_EQ(sources.materials[i].fileName, folder + materials[i].file);
        EXPECT_EQ(sources.materials[i].id, materials[i].id);
        EXPECT_EQ(sources.materials[i].material, materials[i].material);
    }
    EXPECT_EQ(sources.SectionOf(1).section, "mB");
    EXPECT_EQ(sources.Files(), (std::vector<std::string>{path, folder + "a.bmp",
                                                         folder + "none.bmp", folder + "b.bmp"}));

    ASSERT_EQ(sources.objects.size(), 3u);
    // What the reader resolved: the kind, the material found (none for a left-out one), and
    // the walls made.
    const struct {
        const char* key;
        int line;
        TObjectType type;
        int64_t material;
        std::optional<std::size_t> found;
        std::size_t firstWall, walls;
    } objects[] = {{"o1", 13, TObjectType::Wall, 3, 1, 0, 1},
                   {"xz", 14, TObjectType::Ignored, 1, 0, 1, 0},
                   {"k2", 15, TObjectType::Box, 2, std::nullopt, 1, 3}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(objects[i].key);
        EXPECT_EQ(sources.objects[i].key, objects[i].key);
        EXPECT_EQ(sources.objects[i].line, objects[i].line);
        EXPECT_EQ(sources.objects[i].type, objects[i].type);
        EXPECT_EQ(sources.objects[i].materialNumber, objects[i].material);
        EXPECT_EQ(sources.objects[i].material, objects[i].found);
        EXPECT_EQ(sources.objects[i].firstWall, objects[i].firstWall);
        EXPECT_EQ(sources.objects[i].wallCount, objects[i].walls);
    }
    ASSERT_EQ(WallNames(), (std::vector<std::string>{"o1", "k21", "k23", "k26"}));
    const std::vector<std::string> owners{"o1", "k2", "k2", "k2"};
    const std::vector<int> faces{0, SceneSchema::FaceFront, SceneSchema::FaceBack,
                                 SceneSchema::FaceTop};
    for (std::size_t wall = 0; wall < owners.size(); ++wall) {
        EXPECT_EQ(sources.ObjectOf(wall).key, owners[wall]) << WallNames()[wall];
        EXPECT_EQ(sources.walls[wall].face, faces[wall]) << WallNames()[wall];
    }
}

// A texture file the caller's filter refuses counts as missing: its material is left out, never
// loaded, and the walls of its number take the next material of that number.
TEST_F(SceneReaderTest, RefusedTextureFileCountsAsMissing) {
    dir.Write("a.bmp", "");
    dir.Write("b.bmp", "");
    path = dir.Write("scene.tvk",
                     "[Globals]\nTexturyDir=%e%/\n[mA]\nID=1\nSoubor=a.bmp\n"
                     "[mB]\nID=1\nSoubor=b.bmp\n[Objekty]\no1=1 0 0 0 1 0 0 1 1 0 0 1 0\n");
    const std::string refused = E() + "/a.bmp";
    sources = LoadScene(scene, path, loader,
                        [&](const std::string& fileName) { return fileName != refused; });
    EXPECT_EQ(loaded, (std::vector<std::string>{E() + "/b.bmp"}));
    ASSERT_EQ(sources.materials.size(), 2u);
    EXPECT_FALSE(sources.materials[0].material) << "left out, as a missing file's material";
    ASSERT_EQ(scene.Materials.size(), 1u);
    EXPECT_EQ(scene.Walls.at(0).Material, &scene.Materials[0]);
    EXPECT_EQ(scene.Materials[0].FileName, E() + "/b.bmp");
}

// A box that fails after some of its faces: what was read stays in the sources too, each wall
// naming its object.
TEST_F(SceneReaderTest, FailedLoadKeepsTheSourcesOfWhatWasRead) {
    const IniFile ini = IniFile::Parse(
        "[Objekty]\no1=0 0 0 0 1 0 0 1 1 0 0 1 0\n"
        "k2=0 0 0 0 1 1 1 1 1 bad 1\n");
    TSceneSources partial;
    EXPECT_THROW(ReadScene(scene, partial, ini, dir.folder() + "s.tvk", loader), SceneLoadError);
    ASSERT_EQ(WallNames(), (std::vector<std::string>{"o1", "k21", "k22"}));
    ASSERT_EQ(partial.walls.size(), 3u);
    EXPECT_EQ(partial.ObjectOf(0).key, "o1");
    EXPECT_EQ(partial.ObjectOf(2).key, "k2");
    EXPECT_EQ(partial.ObjectOf(2).line, 3);
}

// Each number is stored as soon as it is converted: a malformed one leaves what was read
// before it, earlier numbers of the same value included.
TEST_F(SceneReaderTest, FailedParameterLeavesWhatWasReadBeforeIt) {
    const struct {
        const char* text;
        const char* token;
        double scale, stand;
        TVertex start;
        double pitch;
    } cases[] = {
        {"[Globals]\nMeritko=3\nVyska=1.5\nSkrceni=x", "x", 3, 1.5, {0, 0, 0}, 0},
        {"[Globals]\nStart=-2.45 0.15 .e1", ".e1", 1, 0.9, {-2.45, 0.15, 0}, 0},
        {"[Globals]\nNatoceni=-30 E", "E", 1, 0.9, {0, 0, 0}, -30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Load(c.text), ConversionMessage(c.token));
        EXPECT_EQ(scene.SceneScale, c.scale);
        EXPECT_EQ(scene.StandHeight, c.stand);
        EXPECT_EQ(scene.StartPos.x, c.start.x);
        EXPECT_EQ(scene.StartPos.y, c.start.y);
        EXPECT_EQ(scene.StartPos.z, c.start.z);
        EXPECT_EQ(scene.StartPitch, c.pitch);
    }
}

TEST_F(SceneReaderTest, DecimalCommaLocaleReadsBothSeparators) {
    SetDecimalSeparator(',');
    ASSERT_EQ(Load("[Globals]\nMeritko=0.5\nVyska=0,5\nStart=1.5 2,5 3\n"
                   "[Objekty]\no1=0 1 0 0 1 0,5 0 1 0.5 1 1 0 1\n"),
              "");
    EXPECT_EQ(scene.SceneScale, 0.5);
    EXPECT_EQ(scene.StandHeight, 0.5);
    EXPECT_EQ(scene.StartPos.x, 1.5);
    EXPECT_EQ(scene.StartPos.y, 2.5);
    ASSERT_EQ(scene.Walls.size(), 1u);
    EXPECT_EQ(scene.Walls[0].P2.y, 0.25);
    EXPECT_EQ(scene.Walls[0].Plane, PlaneX);

    // The message shows the token after "." became ",".
    EXPECT_EQ(Load("[Globals]\nSkrceni=1,5.5"), ConversionMessage("1,5,5"));
}

TEST_F(SceneReaderTest, EveryLoadStartsAfresh) {
    for (const char* name : {"cihly.bmp", "dlazba.jpg", "sklo.tga"}) {
        dir.Write(std::string("textury/") + name, "");
    }
    ASSERT_EQ(Load(WorkedExample), "");
    ASSERT_EQ(Load("[Globals]\nMeritko=2"), "");
    EXPECT_TRUE(scene.Materials.empty());
    EXPECT_TRUE(scene.Walls.empty());
    EXPECT_EQ(scene.StartPos.z, 0);
    EXPECT_EQ(scene.SceneScale, 2);
}

TEST_F(SceneReaderTest, HostileFilesLoadWhatTheRulesAllow) {
    // A missing file reads as if every key were missing.
    LoadScene(scene, dir.folder() + "no such.tvk", loader);
    EXPECT_EQ(scene.SceneScale, 1);
    EXPECT_TRUE(scene.Walls.empty());

    EXPECT_EQ(Load(""), "");
    EXPECT_EQ(scene.StandHeight, 0.9);

    std::string binary;
    for (int i = 0; i < 1 << 16; ++i) binary += static_cast<char>((i * 7919) >> 3);
    const std::string message = Load(binary);
    EXPECT_TRUE(message.empty() || message.ends_with(NotANumber)) << message;

    // 50 MB on one line: the value is cut to its first 2047 characters.
    std::string start = "[Globals]\nStart=1 2 3";
    while (start.size() < 50'000'000) start += " 4 5 6 7 8 9";
    ASSERT_EQ(Load(start), "");
    EXPECT_EQ(scene.StartPos.z, 3);

    std::string wall = "[Objekty]\no1=1";
    for (int i = 0; i < 100'000; ++i) wall += " 1";
    ASSERT_EQ(Load(wall), "");
    EXPECT_EQ(WallNames(), (std::vector<std::string>{"o1"}));
}

TEST_F(SceneReaderTest, ListingsBeyondTheLimitAreCut) {
    dir.Write("a.bmp", "");
    std::string sections;
    for (int i = 0; i < 100'000; ++i) sections += "[m" + std::to_string(i) + "]\nSoubor=a.bmp\n";
    ASSERT_EQ(Load(sections), "");
    EXPECT_GT(scene.Materials.size(), 1000u);
    EXPECT_LT(scene.Materials.size(), 16384u / 3);

    // 6 bytes a name ("o1234" and its zero): 2730 fit, the part of the next one names no key.
    std::string objects = "[Objekty]\n";
    for (int i = 1000; i < 6000; ++i) {
        objects += "o" + std::to_string(i) + "=0 0 0 0 1 0 0 1 1 0 0 1 0\n";
    }
    ASSERT_EQ(Load(objects), "");
    ASSERT_EQ(scene.Walls.size(), 2730u);
    EXPECT_EQ(scene.Walls.front().Name, "o1000");
    EXPECT_EQ(scene.Walls.back().Name, "o3729");
}

// The format's own rule, one number at a time: every "." in the text becomes the locale's
// separator, the next blank-separated token is cut off the front and converted; the rest of
// the text is what remains. NumberList must read values exactly so.
double NextNumber(std::string& text) {
    const char separator = DecimalSeparator();
    if (separator != '.') std::replace(text.begin(), text.end(), '.', separator);
    const std::size_t start = std::min(text.find_first_not_of(' '), text.size());
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string token = text.substr(start, end - start);
    text.erase(0, end);
    return token.empty() ? 0.0 : StrToFloat(token, separator);
}

struct NextNumberCase {
    const char* text;
    char separator;
    double value;
    const char* rest;
};

TEST(NextNumber, TakesOneNumberOffTheFront) {
    const NextNumberCase cases[] = {
        {"", '.', 0, ""},          {"    ", '.', 0, ""},
        {"1.5 2", '.', 1.5, " 2"}, {"  -3e2   4 ", '.', -300, "   4 "},
        {"+7E-1", '.', 0.7, ""},   {"1.5 2.5", ',', 1.5, " 2,5"},  // the whole text is rewritten
        {"0,5", ',', 0.5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetDecimalSeparator(c.separator);
        std::string text = c.text;
        EXPECT_EQ(NextNumber(text), c.value);
        EXPECT_EQ(text, c.rest);
    }
    SetDecimalSeparator('.');
}

TEST(NumberList, MalformedTokenFailsWithTheConversionMessage) {
    SetDecimalSeparator('.');
    for (const char* token : {"0,5", "1\t2", "\t1", "abc", "1..2", "1e", "0x10", "nan", "1-"}) {
        NumberList numbers(std::string(token) + " 3");
        try {
            numbers.Next();
            ADD_FAILURE() << token << " was accepted";
        } catch (const AppError& error) {
            EXPECT_EQ(error.what(), ConversionMessage(token));
        }
    }
}

// NumberList must give exactly what repeated NextNumber calls give, failures included.
TEST(NextNumber, NumberListMatchesRepeatedCalls) {
    const struct {
        const char* text;
        char separator;
    } cases[] = {{" 1  2.5 -3e1   4,5 x", '.'},
                 {"1.5 2,5  0.25", ','},
                 {"7", '.'},
                 {"", '.'},
                 {"1 2\t3 4", '.'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetDecimalSeparator(c.separator);
        std::string text = c.text;
        NumberList list(c.text);
        for (int i = 0; i < 7; ++i) {
            std::string expected, actual;
            double a = 0, b = 0;
            try {
                a = NextNumber(text);
            } catch (const AppError& e) {
                expected = e.what();
            }
            try {
                b = list.Next();
            } catch (const AppError& e) {
                actual = e.what();
            }
            EXPECT_EQ(actual, expected) << "number " << i;
            if (!expected.empty()) break;
            EXPECT_EQ(b, a) << "number " << i;
        }
    }
    SetDecimalSeparator('.');
}

TEST(ReplaceAll, ReplacesEveryOccurrenceLeftToRightOnce) {
    const struct {
        const char* text;
        const char* from;
        const char* to;
        const char* result;
    } cases[] = {
        {"%e%\\a\\%e%", "%e%", "C:", "C:\\a\\C:"},
        {"%E%", "%e%", "C:", "%E%"},
        {"abc", "", "x", "abc"},
        {"aaa", "a", "aa", "aaaaaa"},  // the replacement is not scanned again
        {"aaa", "aa", "b", "ba"},
        {"", "a", "b", ""},
        {"1.5.5", ".", ",", "1,5,5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.result) << c.text << " " << c.from;
    }
}

}  // namespace
