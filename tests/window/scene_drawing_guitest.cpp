// The drawing of a scene against a real Mesa context: texture coordinates, the walker
// convention, transparency in list order and walls without a material.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QTest>
#include <QWindow>
#include <array>
#include <cmath>
#include <memory>

#include "scene/SceneDrawing.h"
#include "scene/SceneDrawingCulling.h"
#include "scene/uScena.h"
#include "support/GLTestWindow.h"
#include "textures/Textures.h"
#include "window/GLBackend.h"

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

constexpr Rgb Black{0, 0, 0}, White{255, 255, 255};

// A rectangle in the plane z = const, x from x0 to x1, y from y0 to y1, seen from +z.
std::array<TVertex, 4> FacingZ(double z, double x0, double x1, double y0, double y1) {
    return {{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}};
}

void AddRect(TScene& scene, const std::array<TVertex, 4>& p, const TMaterial* material) {
    AddWall(scene, p[0], p[1], p[2], p[3], material, "o");
}

TMaterial& AddPlainMaterial(TScene& scene, int id, bool transparent = false) {
    TMaterial& material = scene.Materials.emplace_back();
    material.ID = id;
    material.Transparent = transparent;
    return material;
}

// ---------------------------------------------------------------------------------------------
// Texture coordinates: pure, no context needed.

struct TexCase {
    const char* name;
    double scale, perW, perH;
    std::array<TVertex, 4> corners;
    std::array<TTexCoord, 4> expected;
};

TEST(WallTexCoords, FollowEdgeLengthsAndDensities) {
    const auto wall4x2 = FacingZ(0, 0, 4, 0, 2);
    const TexCase cases[] = {
        {"4x2 at 0.5 and 1", 1, 0.5, 1, wall4x2, {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}}},
        {"same with scale 2", 2, 0.5, 1, wall4x2, {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}},
        {"density 0 across", 1, 0, 1, wall4x2, {{{0, 0}, {0, 0}, {0, 2}, {0, 2}}}},
        {"P1 = P2",
         1,
         1,
         1,
         {{{0, 0, 0}, {0, 0, 0}, {0, 2, 0}, {0, 2, 0}}},
         {{{0, 0}, {0, 0}, {0, 2}, {0, 2}}}},
        // A trapezoid: vertex 3 takes t from P2-P3, vertex 4 from P1-P4; P4-P3 is not measured.
        {"trapezoid",
         1,
         1,
         1,
         {{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 1, 0}}},
         {{{0, 0}, {4, 0}, {4, 3}, {0, 1}}}},
    };
    for (const TexCase& c : cases) {
        SCOPED_TRACE(c.name);
        TScene scene;
        scene.SceneScale = c.scale;
        TMaterial& material = AddPlainMaterial(scene, 1);
        material.TilesPerUnitW = c.perW;
        material.TilesPerUnitH = c.perH;
        AddRect(scene, c.corners, &material);
        const auto coords = WallTexCoords(scene.Walls.front(), material);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(coords[i].s, c.expected[i].s) << "vertex " << i + 1;
            EXPECT_EQ(coords[i].t, c.expected[i].t) << "vertex " << i + 1;
        }
    }
}

TEST(WallTexCoords, WorkedInDoubleThenRoundedToFloat) {
    TScene scene;
    TMaterial& material = AddPlainMaterial(scene, 1);
    material.TilesPerUnitW = 0.3;
    material.TilesPerUnitH = 0.7;
    // A diagonal edge of length sqrt(2): its product rounds differently in float arithmetic.
    AddWall(scene, {0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}, &material, "o");
    const auto coords = WallTexCoords(scene.Walls.front(), material);
    EXPECT_EQ(coords[1].s, static_cast<float>(std::sqrt(2.0) * 0.3));
    EXPECT_EQ(coords[2].t, static_cast<float>(1.0 * 0.7));
}

// ---------------------------------------------------------------------------------------------
// Drawing: a small shown window with the scene window's GL state and projection.

class DrawingTest : public testing::Test {
  protected:
    static constexpr int Size = 64;

    void SetUp() override {
        ASSERT_TRUE(gl_.Open(40, 40, Size));
        SetFixedGLState();
        SetProjection(Size, Size);
    }

    // A texture of one colour (alpha 255) on a 2 x 2 image.
    static uint32_t SolidTexture(Rgb c) {
        std::array<uint8_t, 16> pixels{};
        for (int i = 0; i < 4; ++i) {
            pixels[i * 4 + 0] = uint8_t(c.r);
            pixels[i * 4 + 1] = uint8_t(c.g);
            pixels[i * 4 + 2] = uint8_t(c.b);
            pixels[i * 4 + 3] = 255;
        }
        return MakeTexture(2, 2, GL_RGBA, pixels.data());
    }

    // Compiles the scene, draws one frame from the walker's eye and reads the pixel at the
    // centre.
    Rgb DrawCentre(TScene& scene, const TWalker& walker) {
        CompileScene(scene);
        RenderFrame(walker, scene);
        glFinish();
        std::array<uint8_t, 4> pixel{};
        glReadBuffer(GL_BACK);
        glReadPixels(Size / 2, Size / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return {pixel[0], pixel[1], pixel[2]};
    }

    GLTestWindow gl_;
};

// The walker stands at the world origin, eye 0.9 up; walls of a texture-0 material show white.
TEST_F(DrawingTest, CameraConventionAndUntexturedWhite) {
    struct Case {
        const char* name;
        std::array<TVertex, 4> wall;
        double pitch, yaw;
        Rgb expected;
    };
    const auto front = FacingZ(-3, -1, 1, 0, 2);
    const std::array<TVertex, 4> right{{{3, 0, -1}, {3, 0, 1}, {3, 2, 1}, {3, 2, -1}}};
    const std::array<TVertex, 4> floor{{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}};
    const Case cases[] = {
        {"wall ahead at -z", front, 0, 0, White},
        {"turned away from it", front, 0, 180, Black},
        {"wall at +x, yaw 90", right, 0, 90, White},
        {"wall at +x, yaw 0", right, 0, 0, Black},
        {"wall at +x, yaw -90", right, 0, -90, Black},
        {"floor, pitch 30 looks down", floor, 30, 0, White},
        {"floor, pitch -30 looks up", floor, -30, 0, Black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScene scene;
        AddRect(scene, c.wall, &AddPlainMaterial(scene, 1));
        TWalker walker = WalkerAtStart(scene, 0);
        walker.UhelX = c.pitch;
        walker.UhelY = c.yaw;
        EXPECT_EQ(DrawCentre(scene, walker), c.expected);
    }
}

TEST_F(DrawingTest, FeetPositionIsStoredNegated) {
    TScene scene;
    AddRect(scene, FacingZ(-3, -1, 1, 0, 2), &AddPlainMaterial(scene, 1));
    TWalker walker = WalkerAtStart(scene, 0);
    walker.PosX = -4;  // the walker stands at x = 4: the wall is off to his left
    EXPECT_EQ(DrawCentre(scene, walker), Black);
    walker.PosX = 0;
    walker.PosY = -5;  // standing 5 units up, the eye looks over the wall
    EXPECT_EQ(DrawCentre(scene, walker), Black);
    walker.PosY = 0;
    walker.EyeHeight = 2.5;  // the eye height counts as well
    EXPECT_EQ(DrawCentre(scene, walker), Black);
}

// A far red wall and a near transparent one over it: drawn in list order, not by distance.
TEST_F(DrawingTest, TransparentMaterialsBlendInListOrder) {
    struct Case {
        const char* name;
        bool transparentFirst;
        Rgb nearColour, expected;
    };
    const Case cases[] = {
        {"transparent first hides the far wall", true, {0, 0, 255}, {0, 0, 255}},
        {"transparent last adds to the far wall", false, {0, 0, 255}, {255, 0, 255}},
        {"a black transparent texture leaves no trace", false, {0, 0, 0}, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScene scene;
        TMaterial* glass = nullptr;
        TMaterial* brick = nullptr;
        if (c.transparentFirst) glass = &AddPlainMaterial(scene, 1, true);
        brick = &AddPlainMaterial(scene, 2);
        if (!c.transparentFirst) glass = &AddPlainMaterial(scene, 1, true);
        glass->Texture = SolidTexture(c.nearColour);
        brick->Texture = SolidTexture({255, 0, 0});
        AddRect(scene, FacingZ(-4, -1, 1, 0, 2), brick);
        AddRect(scene, FacingZ(-2, -1, 1, 0, 2), glass);
        EXPECT_EQ(DrawCentre(scene, WalkerAtStart(scene, 0)), c.expected);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
    }
}

// Walls changed in place compile again the lists of their materials, the one left and the one
// taken, and of those whose walls show or hide with them (a wall on an earlier one's very
// corners is never drawn); the others keep theirs, and every material's runs are those a fresh
// compile makes.
TEST_F(DrawingTest, ChangedWallsCompileOnlyTheirMaterials) {
    TScene scene;
    const TMaterial* a = &AddPlainMaterial(scene, 1);
    const TMaterial* b = &AddPlainMaterial(scene, 2);
    const TMaterial* c = &AddPlainMaterial(scene, 3);
    AddRect(scene, FacingZ(-3, -1, 0, 0, 2), a);
    AddRect(scene, FacingZ(-3, 0, 1, 0, 2), b);
    AddRect(scene, FacingZ(-4, -1, 1, 0, 2), c);
    CompileScene(scene);
    const struct {
        const char* what;
        std::size_t wall;
        std::array<TVertex, 4> corners;
        const TMaterial* material;
        std::size_t compiled;
    } cases[] = {
        {"c's wall moved", 2, FacingZ(-5, -1, 1, 0, 2), c, 1},
        {"a's wall given c", 0, FacingZ(-3, -1, 0, 0, 2), c, 2},
        {"b's wall onto it, hiding it", 1, FacingZ(-3, -1, 0, 0, 2), b, 2},
        {"b's wall off it again", 1, FacingZ(-3, 0, 1, 0, 2), b, 2},
        {"nothing changed", 1, FacingZ(-3, 0, 1, 0, 2), b, 0},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.what);
        TZed& wall = scene.Walls[step.wall];
        std::vector<bool> changed(scene.Walls.size(), false);
        changed[step.wall] = wall.P1 != step.corners[0] || wall.P2 != step.corners[1] ||
                             wall.Material != step.material;
        wall.P1 = step.corners[0], wall.P2 = step.corners[1];
        wall.P3 = step.corners[2], wall.P4 = step.corners[3];
        wall.Material = step.material;
        EXPECT_EQ(CompileChangedWalls(scene, changed), step.compiled);
        const std::vector<bool> canShow = WallsThatCanShow(scene);
        for (const TMaterial& material : scene.Materials) {
            const std::vector<TWallRun> fresh = CutIntoRuns(scene, material, canShow);
            ASSERT_EQ(material.Runs.size(), fresh.size()) << material.ID;
            for (std::size_t r = 0; r < fresh.size(); ++r)
                EXPECT_EQ(material.Runs[r].Walls, fresh[r].Walls) << material.ID;
        }
    }
}

TEST_F(DrawingTest, WallWithoutItsMaterialIsNeverDrawn) {
    TScene scene;
    TMaterial& listed = AddPlainMaterial(scene, 1);
    // The same number and fields as a listed material, but not that record.
    const TMaterial stray = listed;
    AddRect(scene, FacingZ(-3, -1, 1, 0, 2), nullptr);
    AddRect(scene, FacingZ(-3.5, -1, 1, 0, 2), &stray);
    EXPECT_EQ(DrawCentre(scene, WalkerAtStart(scene, 0)), Black);

    AddRect(scene, FacingZ(-4, -1, 1, 0, 2), &listed);
    EXPECT_EQ(DrawCentre(scene, WalkerAtStart(scene, 0)), White);
}

}  // namespace
