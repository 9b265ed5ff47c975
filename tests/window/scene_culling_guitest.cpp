// Frames drawn with the culling against the same frames drawn as before it (one display list of
// every wall per material) and drawn as every run, pixel for pixel, on a real
// Mesa context at 640 x 480 and 1280 x 1024: the demo from several places, the largest legal
// scene (its 200 materials each a colour of its own, so that which of its coincident boxes wins
// shows) from the benchmark's view and from inside its grid, coplanar walls, transparent
// materials in front of and behind others, and glass listed before the wall behind it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QSize>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "../../bench/support/LargestScene.h"
#include "platform/Paths.h"
#include "scene/uScena.h"
#include "support/GLTestWindow.h"
#include "support/OneListPerMaterial.h"
#include "support/TestSupport.h"
#include "textures/TextureFixtures.h"
#include "textures/Textures.h"
#include "window/GLBackend.h"
#include "window/SceneOpening.h"

namespace {

struct Place {
    const char* name;
    TVertex feet;
    double pitch, yaw;
};

// The frame's colour buffer, read back.
std::vector<uint8_t> ReadFrame(QSize size) {
    std::vector<uint8_t> pixels(std::size_t(size.width()) * std::size_t(size.height()) * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); i += 4)
        differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return differing;
}

// A 2 x 2 RGBA texture of one colour and alpha.
uint32_t SolidTexture(Rgba c) {
    std::array<uint8_t, 16> pixels{};
    for (int i = 0; i < 4; ++i) {
        pixels[i * 4 + 0] = c.r;
        pixels[i * 4 + 1] = c.g;
        pixels[i * 4 + 2] = c.b;
        pixels[i * 4 + 3] = c.a;
    }
    return MakeTexture(2, 2, GL_RGBA, pixels.data());
}

// An upright rectangle facing +z at depth z.
void AddFacing(TScene& scene, const TMaterial& material, double z, double x0, double x1, double y0,
               double y1) {
    AddWall(scene, {x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, &material, "o");
}

TMaterial& AddMaterialOf(TScene& scene, Rgba colour, bool transparent = false) {
    TMaterial& material = scene.Materials.emplace_back();
    material.ID = int32_t(scene.Materials.size());
    material.Transparent = transparent;
    material.Texture = SolidTexture(colour);
    return material;
}

class CullingPixels : public testing::TestWithParam<QSize> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gl_.Open(0, 0, Size().width(), Size().height()));
        SetFixedGLState();
        SetProjection(Size().width(), Size().height());
    }
    void TearDown() override { SetExecutableFolder(previousFolder_); }

    static QSize Size() { return GetParam(); }

    // The scene drawn from each place as before, as runs without the culling and with it; the
    // culling must have skipped something somewhere, or the comparison proves little.
    void ExpectSamePixels(const TScene& scene, const std::vector<Place>& places) {
        const OneListPerMaterial before(scene);
        std::size_t skipped = 0;
        for (const Place& place : places) {
            SCOPED_TRACE(place.name);
            TWalker walker = WalkerAtStart(scene, 0);
            PlaceFeet(walker, place.feet);
            walker.UhelX = place.pitch;
            walker.UhelY = place.yaw;
            before.Render(walker);
            const std::vector<uint8_t> expected = ReadFrame(Size());
            RenderFrame(walker, scene, TCulling::Off);
            EXPECT_EQ(DifferingPixels(ReadFrame(Size()), expected), 0) << "every run";
            const TRunsPlayed runs = RenderFrame(walker, scene, TCulling::On);
            EXPECT_EQ(DifferingPixels(ReadFrame(Size()), expected), 0) << "culled";
            skipped += runs.total - runs.played;
        }
        EXPECT_GT(skipped, 0u);
    }

    // Opens a scene file as the scene window does.
    void Open(TScene& scene, const std::string& path) {
        OpenSceneInContext(scene, path, Size(), textures_, {});
    }

    void OpenSceneFrom(TScene& scene, const std::string& folder, const std::string& path) {
        SetExecutableFolder(folder);
        Open(scene, path);
    }

    GLTestWindow gl_;
    SceneTextures textures_;
    std::string previousFolder_ = ExecutableFolder();
};

TEST_P(CullingPixels, DemoFromSeveralPlaces) {
    TScene scene;
    const std::string assets = std::string(TARVIK_TEST_SOURCE_DIR) + "/../assets/";
    OpenSceneFrom(scene, assets, assets + "scene.tvk");
    ASSERT_EQ(scene.Materials.size(), 5u);
    ExpectSamePixels(scene, {
                                {"the start", {0, 0.15, 4}, 0, 0},
                                {"before the glass", {3.5, 0.15, 0}, 5, 0},
                                {"behind the glass, looking back", {3.5, 0.15, -4}, 0, 180},
                                {"by the crate", {-4, 0.15, 3}, 20, 90},
                                {"at the steps, looking up", {2, 0.15, -9}, -30, -90},
                                {"a corner, across both rooms", {5.5, 0.15, 5.5}, 0, -30},
                                {"against the curtain", {0, 0.15, -1.8}, 0, 0},
                            });
}

TEST_P(CullingPixels, LargestSceneFromTheBenchmarksViewAndInsideTheGrid) {
    ScopedTempDir dir;
    const std::string path = dir.Write("largest.tvk", LargestScene(dir));
    for (int id = 0; id < MaterialCount; ++id) {
        const Rgba colour{uint8_t(id * 37), uint8_t(255 - id), uint8_t(id * 11 + 60), 255};
        dir.Write("t" + std::to_string(id) + ".bmp",
                  WriteBmp({.width = 2, .height = 2}, [&](int, int) { return colour; }));
    }
    TScene scene;
    OpenSceneFrom(scene, dir.folder(), path);
    ASSERT_EQ(scene.Walls.size(), 17485u);
    ExpectSamePixels(scene, {
                                {"the benchmark's view (the start)", {0, 0.15, 5}, 0, 90},
                                {"inside the grid", {30, 0.15, -15}, 0, 45},
                                {"facing a near wall", {20, 0.15, 4}, 0, 0},
                                {"from above", {-10, 12, 10}, 35, 135},
                                {"along the front row's faces", {-5, 2, 3.375}, 0, 90},
                            });
}

// Coplanar walls where the first drawn wins: across materials (the earlier material's wall) and
// within one (the earlier wall, its texture set off by its own first corner), partly behind a
// nearer wall drawn last.
TEST_P(CullingPixels, CoplanarWallsKeepTheFirstDrawn) {
    TScene scene;
    const TMaterial& red = AddMaterialOf(scene, {255, 0, 0, 255});
    const TMaterial& green = AddMaterialOf(scene, {0, 255, 0, 255});
    const TMaterial& front = AddMaterialOf(scene, {0, 0, 255, 255});
    for (int i = 0; i < 12; ++i) {
        const double x = -6 + i;
        AddFacing(scene, i % 3 ? green : red, -8, x, x + 1.5, -1, 1);
        AddFacing(scene, i % 2 ? red : green, -8, x + 0.5, x + 2, -0.5, 1.5);
        AddFacing(scene, green, -12, x - 20, x + 20, -2, 2);  // far back, one over the other
    }
    AddFacing(scene, front, -4, -1, 3, -3, 3);
    CompileScene(scene);
    ExpectSamePixels(scene, {{"straight on", {0, -0.9, 0}, 0, 0},
                             {"from the side", {-3, -0.9, -1}, 0, 20},
                             {"close to the front wall", {0.5, -0.9, -3}, 0, 0}});
}

// Transparent walls in front of and behind opaque ones, their materials before and after the
// opaque ones: each blends over what was drawn before it and hides what comes after.
TEST_P(CullingPixels, TransparentMaterialsInFrontOfAndBehindOthers) {
    TScene scene;
    const TMaterial& glassFirst = AddMaterialOf(scene, {0, 80, 160, 128}, true);
    const TMaterial& wall = AddMaterialOf(scene, {200, 60, 0, 255});
    const TMaterial& glassLast = AddMaterialOf(scene, {90, 90, 0, 200}, true);
    AddFacing(scene, glassFirst, -3, -2, 0.5, -1, 1);  // in front of the wall
    AddFacing(scene, glassFirst, -9, -4, 4, -3, 3);    // behind it
    AddFacing(scene, wall, -6, -3, 3, -2, 2);
    AddFacing(scene, wall, -10, -8, 8, -5, 5);  // the back, behind everything
    AddFacing(scene, glassLast, -1.5, -0.5, 2, -1.5, 0.5);
    AddFacing(scene, glassLast, -8, -1, 1, -1, 1);  // behind the wall, drawn after it
    CompileScene(scene);
    ExpectSamePixels(scene, {{"straight on", {0, -0.9, 0}, 0, 0},
                             {"from the left", {-2, -0.9, 0}, 0, 15},
                             {"between the glass and the wall", {0, -0.9, -4}, 0, 0}});
}

// Glass listed before an opaque material hides the opaque walls behind it: the depth test
// already rejects them, and so may the culling, but nothing more.
TEST_P(CullingPixels, GlassListedBeforeTheWallBehindIt) {
    TScene scene;
    const TMaterial& glass = AddMaterialOf(scene, {40, 40, 120, 100}, true);
    const TMaterial& brick = AddMaterialOf(scene, {180, 90, 40, 255});
    AddFacing(scene, glass, -3, -4, 4, -3, 3);  // the whole view
    for (int i = 0; i < 8; ++i) AddFacing(scene, brick, -6 - i, -1 + 0.2 * i, 1, -1, 1);
    AddFacing(scene, brick, -2, 1, 2, -0.5, 0.5);  // in front of the glass
    CompileScene(scene);
    ExpectSamePixels(scene, {{"straight on", {0, -0.9, 0}, 0, 0},
                             {"past the glass's edge", {3, -0.9, 0}, 0, -20}});
}

INSTANTIATE_TEST_SUITE_P(Sizes, CullingPixels, testing::Values(QSize(640, 480), QSize(1280, 1024)),
                         [](const testing::TestParamInfo<QSize>& size) {
                             return std::to_string(size.param.width()) + "x" +
                                    std::to_string(size.param.height());
                         });

}  // namespace
