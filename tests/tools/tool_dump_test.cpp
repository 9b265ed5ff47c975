// tarvik-scene dump: the scene reader's worked example, failed loads and texels, read back as
// JSON.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ToolRun.h"

namespace {

// The textures of the worked example are the demo scene's, beside the tool in the build folder.
constexpr const char* WorkedExample =
    "[Globals]\nStart=0 0 5\nTexturyDir=%e%\\textury\\\n"
    "[mZed]\nID=1\nSoubor=cihly.bmp\nSirkaNa1=0.5\nVyskaNa1=0.5\n"
    "[mPodlaha]\nID=2\nSoubor=dlazba.jpg\n"
    "[mSklo]\nID=3\nSoubor=sklo.tga\nPruhledny=1\n"
    "[Objekty]\no1=2 -5 0 -5 5 0 -5 5 0 5 -5 0 5\nk1=1 -1 0 -1 2 2 3 1 1 1 1 0 1\n";

// Text that is no valid JSON is reported as a failure together with the output, but the caller
// still gets an object, an empty one. Lookups in it give default values, so the calling test goes
// on and fails in its own comparisons.
QJsonObject ParseDump(const ToolResult& result) {
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << result.out;
    return document.object();
}

// Builds a corner in the form the dump writes it, an array of x, y and z, so that whole corners
// can be compared at once.
QJsonArray Vertex(double x, double y, double z) {
    return QJsonArray{x, y, z};
}

TEST(Dump, WorkedExample) {
    ScopedTempDir dir;
    // The run is without --texels, so the materials must carry no Image field; the loop over them
    // checks this.
    const ToolResult result = RunTool(dir, {"dump", dir.Write("s.tvk", WorkedExample)});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The exact text of the parameters: fields in order, numbers in their shortest form.
    EXPECT_TRUE(result.out.starts_with(
        R"({"parameters":{"SceneScale":1,"StandHeight":0.9,"EyeHeight":0.9,"CrouchHeight":0.3,)"
        R"("JumpSpeed":0.01,"StartPos":[0,0,5],"StartPitch":0,"StartYaw":0},)"))
        << result.out;
    // The line break is a separate literal because a raw string would take the backslash and the n
    // as two characters. With it the check covers the very end of the output.
    EXPECT_TRUE(result.out.ends_with(R"(],"error":null})"
                                     "\n"));

    const QJsonObject dump = ParseDump(result);
    // The %e% of the scene has become the tool's folder, while the backslashes of the scene's text
    // stay as they were written.
    const QString textures = QStringLiteral(TARVIK_BINARY_DIR "\\textury\\");
    EXPECT_EQ(dump["textureDir"].toString(), textures);

    const QJsonArray materials = dump["materials"].toArray();
    ASSERT_EQ(materials.size(), 3);
    // One tiling number serves both directions, because the example gives SirkaNa1 and VyskaNa1
    // the same 0.5 for the first material and neither for the others, which then get 1.
    const struct {
        int id;
        const char* file;
        double tiling;
        bool transparent;
    } wantedMaterials[] = {
        {1, "cihly.bmp", 0.5, false}, {2, "dlazba.jpg", 1, false}, {3, "sklo.tga", 1, true}};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject m = materials[i].toObject();
        EXPECT_EQ(m["ID"].toInt(), wantedMaterials[i].id);
        EXPECT_EQ(m["FileName"].toString(), textures + wantedMaterials[i].file);
        EXPECT_EQ(m["TilesPerUnitW"].toDouble(), wantedMaterials[i].tiling);
        EXPECT_EQ(m["TilesPerUnitH"].toDouble(), wantedMaterials[i].tiling);
        EXPECT_EQ(m["Transparent"].toBool(), wantedMaterials[i].transparent);
        EXPECT_FALSE(m["Passable"].toBool());
        EXPECT_TRUE(m["Texture"].toBool());
        EXPECT_FALSE(m.contains("Image"));
    }

    const QJsonArray walls = dump["walls"].toArray();
    // The material is the position in the materials list, not the ID: o1 uses ID 2, which is
    // position 1, and the box uses ID 1, position 0. The box starts at (-1, 0, -1) with sizes 2, 2
    // and 3 along x, z and y, so it reaches (1, 3, 1). Its walls are named by the box's key and
    // the face's number.
    const struct {
        const char* name;
        int material;
        const char* plane;
        QJsonArray p1, p2, p3, p4;
    } wantedWalls[] = {
        {"o1", 1, "PlaneY", Vertex(-5, 0, -5), Vertex(5, 0, -5), Vertex(5, 0, 5), Vertex(-5, 0, 5)},
        {"k11", 0, "PlaneZ", Vertex(-1, 0, -1), Vertex(1, 0, -1), Vertex(1, 3, -1),
         Vertex(-1, 3, -1)},
        {"k12", 0, "PlaneX", Vertex(1, 0, -1), Vertex(1, 0, 1), Vertex(1, 3, 1), Vertex(1, 3, -1)},
        {"k13", 0, "PlaneZ", Vertex(1, 0, 1), Vertex(-1, 0, 1), Vertex(-1, 3, 1), Vertex(1, 3, 1)},
        {"k14", 0, "PlaneX", Vertex(-1, 0, 1), Vertex(-1, 0, -1), Vertex(-1, 3, -1),
         Vertex(-1, 3, 1)},
        {"k16", 0, "PlaneY", Vertex(-1, 3, -1), Vertex(1, 3, -1), Vertex(1, 3, 1),
         Vertex(-1, 3, 1)},
    };
    // One wall from o1 and five from the box: its face switches are 1 1 1 1 0 1, so the fifth
    // face, the bottom, is left out and no k15 appears.
    ASSERT_EQ(walls.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const QJsonObject w = walls[i].toObject();
        EXPECT_EQ(w["Name"].toString(), wantedWalls[i].name);
        // The default of -1 keeps a null Material apart from 0, which is a valid position.
        EXPECT_EQ(w["Material"].toInt(-1), wantedWalls[i].material);
        EXPECT_EQ(w["Plane"].toString(), wantedWalls[i].plane);
        EXPECT_EQ(w["P1"].toArray(), wantedWalls[i].p1) << wantedWalls[i].name;
        EXPECT_EQ(w["P2"].toArray(), wantedWalls[i].p2) << wantedWalls[i].name;
        EXPECT_EQ(w["P3"].toArray(), wantedWalls[i].p3) << wantedWalls[i].name;
        EXPECT_EQ(w["P4"].toArray(), wantedWalls[i].p4) << wantedWalls[i].name;
    }
}

// What was read before the failure is shown, with the message; a wall without a material has
// a null Material; a name with bytes that are not UTF-8 still gives valid JSON.
TEST(Dump, FailedLoadShowsWhatWasRead) {
    ScopedTempDir dir;
    // No material is defined, so the wall's 4 matches nothing. The escape \xff ends at the equals
    // sign; a hexadecimal digit right after it would be read as part of the escape. The x in k2 is
    // what breaks the load.
    const std::string scene = "[Objekty]\no\xff=4 0 0 0 1 0 0 1 1 0 0 1 0\nk2=1 0 0 0 1 1 1 x\n";
    const ToolResult result = RunTool(dir, {"dump", dir.Write("s.tvk", scene)});
    EXPECT_EQ(result.status, 1);
    const QJsonObject dump = ParseDump(result);
    EXPECT_EQ(dump["error"].toString(), "'x' is not a valid floating point value");
    const QJsonArray walls = dump["walls"].toArray();
    // Only the first object is there; the box whose value failed leaves no faces behind.
    ASSERT_EQ(walls.size(), 1);
    // The three bytes are U+FFFD, the replacement character, standing in for the single byte 0xff.
    EXPECT_EQ(walls[0].toObject()["Name"].toString(), QString::fromUtf8("o\xef\xbf\xbd"));
    EXPECT_TRUE(walls[0].toObject()["Material"].isNull());
}

// The corners are the buffer's, bottom row first, as the reader hands it on.
TEST(Dump, TexelsShowHowTheFileWasRead) {
    ScopedTempDir dir;
    // Every byte of the picture is different, so swapped colour channels, a flipped row order or a
    // wrong corner would each change the expected numbers.
    dir.Write("c.bmp", BmpFile(3, 2,
                               {0x010203, 0x040506, 0x070809,  //
                                0x0A0B0C, 0x0D0E0F, 0x101112}));
    // The file exists, but its name does not end in one of the kinds the reader takes. The
    // material is still listed and the run still succeeds, only with a null Image and a false
    // Texture.
    dir.Write("n.png", "not read");
    const std::string scene = "[Globals]\nTexturyDir=" + dir.folder() +
                              "\n[mC]\nID=1\nSoubor=c.bmp\n[mN]\nID=2\nSoubor=n.png\n";
    const ToolResult result = RunTool(dir, {"dump", dir.Write("s.tvk", scene), "--texels"});
    ASSERT_EQ(result.status, 0) << result.err;
    const QJsonArray materials = ParseDump(result)["materials"].toArray();
    ASSERT_EQ(materials.size(), 2);
    const QJsonObject image = materials[0].toObject()["Image"].toObject();
    EXPECT_EQ(image["width"].toInt(), 3);
    EXPECT_EQ(image["height"].toInt(), 2);
    EXPECT_EQ(image["components"].toInt(), 3);
    // The corners are the first and last texel of each row, so 0x040506 and 0x0D0E0F from the
    // middle column do not appear. The picture has 3 components, and the fourth number is then
    // 255.
    EXPECT_EQ(image["corners"].toArray(),
              (QJsonArray{QJsonArray{1, 2, 3, 255}, QJsonArray{7, 8, 9, 255},
                          QJsonArray{10, 11, 12, 255}, QJsonArray{16, 17, 18, 255}}));
    EXPECT_TRUE(materials[1].toObject()["Image"].isNull());
    EXPECT_FALSE(materials[1].toObject()["Texture"].toBool());
}

// A reader's message goes to standard error as "caption: text"; the material stays.
TEST(Dump, ReaderMessagesGoToStandardError) {
    ScopedTempDir dir;
    // Two letters and nothing more: enough to be opened under a .bmp name, too little to be read
    // as a bitmap.
    dir.Write("b.bmp", "BM");
    const std::string scene =
        "[Globals]\nTexturyDir=" + dir.folder() + "\n[mB]\nID=1\nSoubor=b.bmp\n";
    const ToolResult result = RunTool(dir, {"dump", dir.Write("s.tvk", scene)});
    // An unreadable texture is not a failed load, so the status stays 0 and standard output still
    // holds complete JSON, which the last check parses.
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.err.starts_with("BMP Unit: ")) << result.err;
    EXPECT_EQ(ParseDump(result)["materials"].toArray().size(), 1);
}

}  // namespace
