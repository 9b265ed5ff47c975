// tarvik-scene export: glTF 2.0 that programs nobody here wrote accept and show as Tarvik does.
//  - The Khronos glTF validator (tools/setup.sh test installs it with npm into build/node)
//    finds no error and no warning in the demo scene, the texture-heavy scene, the largest
//    legal scene and a scene with every kind of material, as .glb and as .gltf.
//  - The model holds what the author wrote: materials with their flags and textures (BMP and
//    TGA as PNG, JPEG as it is), double-sided, blended when transparent; the texture
//    coordinates Tarvik draws with; keys, IDs and sections in extras; the start as a camera.
//  - F3D renders the exported scene through its camera: the scene, in the pixels where render
//    draws it.
//  - A write that fails, at the open, in the middle or at the rename, fails the command: it
//    names the file, leaves no new file and an older export as it was. Names of files beside a
//    .gltf are percent-encoded uris; no absolute path of the author's is carried.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <numbers>

#include "../../bench/support/LargestScene.h"
#include "ToolRun.h"
#include "scene/SceneReader.h"

namespace {

namespace fs = std::filesystem;

const std::string Validator = TARVIK_GLTF_VALIDATOR;
const std::string ValidateScript = TARVIK_TEST_SOURCE_DIR "/tools/support/validate_gltf.js";
const std::string TextureBench = TARVIK_BINARY_DIR "/bench/bench_texture_bench";

Rgba Checks(int x, int y) {
    return ((x / 2 + y / 2) % 2) ? Rgba{200, 40, 40, 255} : Rgba{240, 230, 200, 255};
}

// Every kind of material: BMP, JPEG, TGA of 24 and of 32 bits (blended), a passable one, two
// sharing a file, one whose file is missing (left out), one the reader refuses (untextured);
// a single wall, a box, a wall of no material, a wall drawn as nothing. The wall "oTile" is 2
// wide and 1 high at densities 2 and 3, so its texture repeats 4 and 3 times.
std::string EveryMaterialKind(const ScopedTempDir& dir) {
    dir.Write("t/brick.bmp", WriteBmp({.width = 8, .height = 4, .imageSize = 8 * 3 * 4}, Checks));
    dir.Write("t/tiles.jpg", WriteJpeg({.width = 16, .height = 16}, Checks));
    dir.Write("t/crate.tga", WriteTga({.width = 4, .height = 4, .depth = 24}, Checks));
    dir.Write("t/glass.tga", WriteTga({.width = 4, .height = 4, .depth = 32}, [](int, int) {
                  return Rgba{90, 140, 255, 100};
              }));
    dir.Write("t/broken.bmp", "BM not a picture");
    return dir.Write("every kind.tvk",
                     "[Globals]\nVyska=0.9\nStart=0 0.15 4\nNatoceni=20 30\nTexturyDir=t/\n"
                     "[mBrick]\nID=1\nSoubor=brick.bmp\n"
                     "[mTiles]\nID=2\nSoubor=tiles.jpg\nSirkaNa1=2\nVyskaNa1=3\n"
                     "[mCrate]\nID=3\nSoubor=crate.tga\n"
                     "[mGlass]\nID=4\nSoubor=glass.tga\nPruhledny=1\n"
                     "[mCurtain]\nID=5\nSoubor=brick.bmp\nPruchozi=1\n"
                     "[mGone]\nID=6\nSoubor=nowhere.bmp\n"
                     "[mBroken]\nID=7\nSoubor=broken.bmp\n"
                     "[Objekty]\n"
                     "oFloor=1 -5 0 -5 5 0 -5 5 0 5 -5 0 5\n"
                     "oTile=2 0 0 -3 2 0 -3 2 1 -3 0 1 -3\n"
                     "kCrate=3 -2 0 -2 1 1 1 1 1 1 1 0 1\n"
                     "oGlass=4 -1 0 -4 1 0 -4 1 2 -4 -1 2 -4\n"
                     "oCurtain=5 2 0 -4 3 0 -4 3 2 -4 2 2 -4\n"
                     "oNoMaterial=9 0 0 0 1 0 0 1 1 0 0 1 0\n"
                     "oGone=6 0 0 0 1 0 0 1 1 0 0 1 0\n"
                     "oBroken=7 3 0 -3 4 0 -3 4 1 -3 3 1 -3\n"
                     "oLine=1 0 0 0 1 0 0 2 0 0 3 0 0\n");
}

std::vector<std::string> ValidatorFindings(const ScopedTempDir& dir,
                                           const std::vector<std::string>& files) {
    std::vector<std::string> words{ValidateScript, Validator};
    words.insert(words.end(), files.begin(), files.end());
    const ToolResult result = RunProgram(dir, "node", words);
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> summaries = Lines(result.out);
    EXPECT_EQ(summaries.size() >= files.size(), true) << result.out << result.err;
    return summaries;
}

void ExpectExported(const ScopedTempDir& dir, const std::string& scene, const std::string& out) {
    const ToolResult result = RunTool(dir, {"export", scene, out});
    EXPECT_EQ(result.status, 0) << result.err;
}

TEST(Export, KhronosValidatorFindsNoErrorOrWarning) {
    ASSERT_TRUE(fs::exists(Validator)) << "tools/setup.sh test installs the validator";
    ScopedTempDir dir;
    std::vector<std::pair<std::string, std::string>> scenes{
        {"demo", TARVIK_BINARY_DIR "/scene.tvk"}, {"every", EveryMaterialKind(dir)}};
    ScopedTempDir largest;
    scenes.emplace_back(
        "largest",
        largest.Write("largest.tvk", ReplaceAll(LargestScene(largest), "%e%/", largest.folder())));
    ScopedTempDir heavy;
    if (TARVIK_WITH_BENCH) {  // the sanitizer build makes no benchmarks
        RunProgram(heavy, TextureBench, {"--write-scene", heavy.folder() + "scene"});
        scenes.emplace_back("heavy", heavy.folder() + "scene/scene.tvk");
    }
    std::vector<std::string> files;
    for (const auto& [name, scene] : scenes) {
        for (const char* extension : {".glb", ".gltf"}) {
            files.push_back(dir.folder() + name + extension);
            ExpectExported(dir, scene, files.back());
        }
    }
    const std::vector<std::string> report = ValidatorFindings(dir, files);
    std::string all;
    for (const auto& line : report) all += line + "\n";
    for (const std::string& file : files) {
        EXPECT_NE(std::find(report.begin(), report.end(), file + " errors=0 warnings=0 infos=0"),
                  report.end())
            << all;
    }
}

QJsonObject ReadJson(const std::string& path) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(ReadWholeFile(path))).object();
}

QJsonObject Named(const QJsonArray& items, const QString& name) {
    for (const auto& item : items)
        if (item.toObject()["name"].toString() == name) return item.toObject();
    return {};
}

// The floats of an accessor, read from the .gltf's .bin.
std::vector<float> AccessorFloats(const QJsonObject& gltf, const std::string& bin, int index) {
    const QJsonObject accessor = gltf["accessors"].toArray()[index].toObject();
    const QJsonObject view =
        gltf["bufferViews"].toArray()[accessor["bufferView"].toInt()].toObject();
    const int components = accessor["type"].toString() == "VEC2" ? 2 : 3;
    const std::size_t offset =
        std::size_t(view["byteOffset"].toInt() + accessor["byteOffset"].toInt());
    std::vector<float> values(std::size_t(accessor["count"].toInt() * components));
    std::memcpy(values.data(), bin.data() + offset, values.size() * sizeof(float));
    return values;
}

TEST(Export, ModelHoldsWhatTheAuthorWrote) {
    ScopedTempDir dir;
    const std::string out = dir.folder() + "out/every.gltf";
    fs::create_directories(dir.path() / "out");
    ExpectExported(dir, EveryMaterialKind(dir), out);
    const QJsonObject gltf = ReadJson(out);
    const std::string bin = ReadWholeFile(dir.folder() + "out/every.bin");

    // Materials: the left-out one is not there; flags and IDs in extras.
    const QJsonArray materials = gltf["materials"].toArray();
    ASSERT_EQ(materials.size(), 6);
    EXPECT_TRUE(Named(materials, "mGone").isEmpty());
    for (const auto& material : materials) EXPECT_TRUE(material.toObject()["doubleSided"].toBool());
    EXPECT_EQ(Named(materials, "mGlass")["alphaMode"].toString(), "BLEND");
    EXPECT_EQ(Named(materials, "mBrick")["alphaMode"].toString("OPAQUE"), "OPAQUE");
    const QJsonObject curtain = Named(materials, "mCurtain")["extras"].toObject();
    EXPECT_TRUE(curtain["passable"].toBool());
    EXPECT_EQ(curtain["id"].toInt(), 5);
    EXPECT_EQ(curtain["section"].toString(), "mCurtain");
    EXPECT_FALSE(Named(materials, "mBroken")["pbrMetallicRoughness"].toObject().contains(
        "baseColorTexture"));

    // Pictures beside the .gltf: BMP and TGA as PNG, JPEG byte for byte; brick.bmp once.
    std::vector<std::string> pictures;
    for (const auto& image : gltf["images"].toArray())
        pictures.push_back(image.toObject()["uri"].toString().toStdString());
    std::sort(pictures.begin(), pictures.end());
    EXPECT_EQ(pictures, (std::vector<std::string>{"every-brick.png", "every-crate.png",
                                                  "every-glass.png", "every-tiles.jpg"}));
    EXPECT_EQ(ReadWholeFile(dir.folder() + "out/every-tiles.jpg"),
              ReadWholeFile(dir.folder() + "t/tiles.jpg"));
    const QImage brick(QString::fromStdString(dir.folder() + "out/every-brick.png"));
    ASSERT_EQ(brick.size(), QSize(8, 4));
    for (const QPoint at : {QPoint(0, 0), QPoint(3, 1), QPoint(7, 3)})  // top row first
        EXPECT_EQ(brick.pixelColor(at).red(), Checks(at.x(), 3 - at.y()).r);
    EXPECT_TRUE(
        QImage(QString::fromStdString(dir.folder() + "out/every-glass.png")).hasAlphaChannel());

    // Objects: one node each, keys in extras; a box is one node of six walls; the wall of no
    // material has no mesh.
    const QJsonArray nodes = gltf["nodes"].toArray();
    EXPECT_EQ(Named(nodes, "kCrate")["extras"].toObject()["key"].toString(), "kCrate");
    EXPECT_FALSE(Named(nodes, "oNoMaterial").contains("mesh"));
    const QJsonObject crateMesh =
        gltf["meshes"].toArray()[Named(nodes, "kCrate")["mesh"].toInt()].toObject();
    const int crateIndices = crateMesh["primitives"][0]["indices"].toInt();
    EXPECT_EQ(gltf["accessors"][crateIndices]["count"].toInt(), 5 * 6);  // five faces shown

    // The tile's texture coordinates: s 0..4 along P1-P2, v = 1 - t with t 0..3 up P2-P3.
    const QJsonObject tile =
        gltf["meshes"].toArray()[Named(nodes, "oTile")["mesh"].toInt()].toObject();
    const std::vector<float> uv =
        AccessorFloats(gltf, bin, tile["primitives"][0]["attributes"]["TEXCOORD_0"].toInt());
    EXPECT_EQ(uv, (std::vector<float>{0, 1, 4, 1, 4, -2, 0, -2}));

    // The start: a camera at the eye (feet + Vyska), looking along Tarvik's view direction for
    // pitch 20 (down) and yaw 30 (towards +x); the vertical field of view is 30 degrees.
    const QJsonObject start = Named(nodes, "start");
    ASSERT_TRUE(start.contains("camera"));
    const QJsonArray t = start["translation"].toArray();
    EXPECT_NEAR(t[0].toDouble(), 0, 1e-9);
    EXPECT_NEAR(t[1].toDouble(), 1.05, 1e-9);
    EXPECT_NEAR(t[2].toDouble(), 4, 1e-9);
    const QJsonArray r = start["rotation"].toArray();
    const double x = r[0].toDouble(), y = r[1].toDouble(), z = r[2].toDouble(), w = r[3].toDouble();
    // The quaternion applied to glTF's camera axis (0, 0, -1).
    const double look[3] = {-(2 * (x * z + w * y)), -(2 * (y * z - w * x)),
                            -(1 - 2 * (x * x + y * y))};
    const double pitch = 20 * std::numbers::pi / 180, yaw = 30 * std::numbers::pi / 180;
    EXPECT_NEAR(look[0], std::sin(yaw) * std::cos(pitch), 1e-9);
    EXPECT_NEAR(look[1], -std::sin(pitch), 1e-9);
    EXPECT_NEAR(look[2], -std::cos(yaw) * std::cos(pitch), 1e-9);
    EXPECT_NEAR(gltf["cameras"][0]["perspective"]["yfov"].toDouble(), std::numbers::pi / 6, 1e-9);
}

// The files below the folder with their bytes, but for those RunProgram passes its words through.
std::map<std::string, std::string> FilesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.path().filename().string().starts_with("tool."))
            files[entry.path().string()] =
                entry.is_regular_file() ? ReadWholeFile(entry.path()) : "";
    return files;
}

// Every way a write fails, for both containers: the output's folder missing, the output a
// folder, a read-only folder, a link to a device, and a disk that fills up (a file-size limit
// of 16 KiB, its signal ignored, stands in for a full disk). With an older export beside where
// there can be one.
TEST(Export, FailedWriteNamesTheFileAndLeavesNothingNew) {
    struct Case {
        const char* name;
        std::function<std::string(const ScopedTempDir&, const std::string& extension)> prepare;
        std::string limit;              // the shell's ulimit -f, in KiB; empty for none
        const char* failing = nullptr;  // the file named, beside the output; null: the output
        const char* only = nullptr;     // the one container the case is for; null: both
        bool asRoot = true;             // root writes into read-only folders
    };
    const Case cases[] = {
        {"the folder is missing",
         [](const ScopedTempDir& d, const std::string& e) { return d.folder() + "nodir/x" + e; }},
        {"the output is a folder",
         [](const ScopedTempDir& d, const std::string& e) {
             fs::create_directories(d.path() / ("x" + e));
             return d.folder() + "x" + e;
         }},
        {"the folder is read-only",
         [](const ScopedTempDir& d, const std::string& e) {
             fs::create_directories(d.path() / "ro");
             fs::permissions(d.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
             return d.folder() + "ro/x" + e;
         },
         "", nullptr, nullptr, false},
        {"the output links to a device",
         [](const ScopedTempDir& d, const std::string& e) {
             fs::create_symlink("/dev/full", d.path() / ("x" + e));
             return d.folder() + "x" + e;
         }},
        {"the disk fills up, with an older export",
         [](const ScopedTempDir& d, const std::string& e) {
             const std::string out = d.folder() + "x" + e;
             EXPECT_EQ(RunTool(d, {"export", TARVIK_BINARY_DIR "/scene.tvk", out}).status, 0);
             return out;
         },
         "16"},
        {"the buffer's file is a folder",
         [](const ScopedTempDir& d, const std::string& e) {
             fs::create_directories(d.path() / "x.bin");
             return d.folder() + "x" + e;
         },
         "", "x.bin", ".gltf"},
        {"a picture's file is read-only, after others were written",
         [](const ScopedTempDir& d, const std::string& e) {
             d.Write("x-cihly.png", "");
             fs::permissions(d.path() / "x-cihly.png", fs::perms::owner_read);
             return d.folder() + "x" + e;
         },
         "", "x-cihly.png", ".gltf"},
    };
    for (const Case& test : cases) {
        for (const std::string extension : {".glb", ".gltf"}) {
            SCOPED_TRACE(test.name + extension);
            if ((!test.asRoot && geteuid() == 0) || (test.only && extension != test.only)) continue;
            ScopedTempDir dir;
            const std::string out = test.prepare(dir, extension);
            const auto before = FilesIn(dir.path());
            const std::string command =
                (test.limit.empty() ? "" : "ulimit -f " + test.limit + "; trap '' XFSZ; ") +
                "exec " TARVIK_BINARY_DIR "/tarvik-scene export " +
                TARVIK_BINARY_DIR "/scene.tvk " + ShellQuoted(out);
            const ToolResult result = RunProgram(dir, "/bin/sh", {"-c", command});
            EXPECT_EQ(result.status, 1) << result.err;
            const std::string failing =
                test.failing ? (fs::path(out).parent_path() / test.failing).string() : out;
            EXPECT_NE(result.err.find("cannot write " + failing + ": "), std::string::npos)
                << result.err;
            EXPECT_EQ(FilesIn(dir.path()), before);
        }
    }
}

TEST(Export, OutputThatNamesNoContainerIsAUsageError) {
    ScopedTempDir dir;
    for (const std::string name : {"x.png", "x", "x.gltf.txt"}) {
        SCOPED_TRACE(name);
        const ToolResult result =
            RunTool(dir, {"export", TARVIK_BINARY_DIR "/scene.tvk", dir.folder() + name});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("neither in .glb nor in .gltf"), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(dir.folder() + name));
    }
}

// Names that a uri must escape, for the model and a texture: the validator finds every file
// and nothing to say. The texture's path in extras is its path from the scene's folder, or its
// name alone when it lies elsewhere (the demo's, through "%e%").
TEST(Export, NamesBesideAGltfAreUrisAndNoAuthorFolderIsCarried) {
    ASSERT_TRUE(fs::exists(Validator)) << "tools/setup.sh test installs the validator";
    ScopedTempDir dir;
    dir.Write("t/a b%20#c.bmp", WhiteBmp());
    const std::string odd = dir.Write("odd.tvk",
                                      "[Globals]\nTexturyDir=t/\n[mA]\nID=1\nSoubor=a b%20#c.bmp\n"
                                      "[Objekty]\no1=1 0 0 0 1 0 0 1 1 0 0 1 0\n");
    const std::string demo = dir.Write("demo.tvk", ReadWholeFile(TARVIK_BINARY_DIR "/scene.tvk"));
    std::vector<std::string> files;
    for (const std::string extension : {".gltf", ".glb"}) {
        files.push_back(dir.folder() + "out/my scene #1" + extension);
        fs::create_directories(dir.path() / "out");
        ExpectExported(dir, odd, files.back());
    }
    ExpectExported(dir, demo, dir.folder() + "demo.gltf");
    for (const std::string& line : ValidatorFindings(dir, files))
        EXPECT_NE(line.find(" errors=0 warnings=0 infos=0"), std::string::npos) << line;
    EXPECT_TRUE(fs::exists(dir.folder() + "out/my scene #1-a b%20#c.png"));

    const QJsonObject gltf = ReadJson(files[0]);
    EXPECT_EQ(gltf["buffers"][0]["uri"].toString(), "my%20scene%20%231.bin");
    EXPECT_EQ(gltf["images"][0]["uri"].toString(), "my%20scene%20%231-a%20b%2520%23c.png");
    EXPECT_EQ(gltf["materials"][0]["extras"].toObject()["textureFile"].toString(),
              "t/a b%20#c.bmp");
    for (const auto& material : ReadJson(dir.folder() + "demo.gltf")["materials"].toArray()) {
        const QString file = material.toObject()["extras"].toObject()["textureFile"].toString();
        EXPECT_FALSE(file.contains('/')) << file.toStdString();
    }
}

TEST(Export, SceneThatFailsToLoadWritesNothing) {
    ScopedTempDir dir;
    const std::string scene = dir.Write("bad.tvk", "[Globals]\nStart=0 x 0\n");
    const ToolResult result = RunTool(dir, {"export", scene, dir.folder() + "bad.glb"});
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(fs::exists(dir.folder() + "bad.glb"));
}

// Which pixels show the scene: render clears to black exactly, F3D to the magenta asked for,
// blended into the scene's edges.
std::vector<bool> SceneMask(const QImage& image, QColor background, int tolerance) {
    std::vector<bool> mask;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            mask.push_back(std::abs(c.red() - background.red()) +
                               std::abs(c.green() - background.green()) +
                               std::abs(c.blue() - background.blue()) >
                           tolerance);
        }
    return mask;
}

// The share of pixels that both pictures call scene, or both background.
double Agreement(const std::vector<bool>& a, const std::vector<bool>& b) {
    std::size_t same = 0;
    for (std::size_t i = 0; i < a.size(); ++i) same += a[i] == b[i];
    return double(same) / double(a.size());
}

// F3D through the exported camera and render at the start, 320 x 240: the demo scene fills both
// pictures, and a scene with sky around a floor, a box and a wall, seen turned and tilted, shows
// its walls in the same pixels.
TEST(Export, F3DShowsTheSceneThroughTheStartCamera) {
    ScopedTempDir dir;
    dir.Write("w.bmp", BmpFile(2, 2, {0xC08040, 0x4080C0, 0x80C040, 0xC0C0C0}));
    const std::string open = dir.Write(
        "open.tvk",
        "[Globals]\nStart=0 0.15 3\nNatoceni=15 25\nTexturyDir=\n[mW]\nID=1\nSoubor=w.bmp\n"
        "[Objekty]\noFloor=1 -3 0 -3 3 0 -3 3 0 3 -3 0 3\nkBox=1 1 0 -1 1 1 1 1 1 1 1 1 1\n"
        "oWall=1 -3 0 -3 0 0 -3 0 2 -3 -3 2 -3\n");
    for (const std::string& scene : {std::string(TARVIK_BINARY_DIR "/scene.tvk"), open}) {
        SCOPED_TRACE(scene);
        const std::string glb = dir.folder() + "s.glb", f3d = dir.folder() + "f3d.png",
                          ours = dir.folder() + "render.png";
        ExpectExported(dir, scene, glb);
        const ToolResult viewed = RunProgram(dir, "f3d",
                                             {"--camera-index=0", "--resolution=320,240",
                                              "--bg-color=1,0,1", "--output=" + f3d, glb});
        ASSERT_EQ(viewed.status, 0) << viewed.err;
        ASSERT_EQ(RunTool(dir, {"render", scene, ours, "--size", "320x240"}).status, 0);
        const QImage theirs(QString::fromStdString(f3d)), mine(QString::fromStdString(ours));
        ASSERT_EQ(theirs.size(), QSize(320, 240));
        const std::vector<bool> theirMask = SceneMask(theirs, QColor(255, 0, 255), 40);
        const std::vector<bool> myMask = SceneMask(mine, QColor(0, 0, 0), 0);
        EXPECT_GT(std::count(theirMask.begin(), theirMask.end(), true), 320 * 240 / 3);
        if (scene == open) {  // sky enough for the comparison to mean something
            EXPECT_GT(std::count(myMask.begin(), myMask.end(), false), 320 * 240 / 10);
        }
        const double agreement = Agreement(theirMask, myMask);
        EXPECT_GT(agreement, 0.98);
        std::cout << scene << ": F3D and render agree on " << agreement * 100
                  << "% of the pixels as scene or background\n";
    }
}

}  // namespace
