// Picking against frames Mesa draws: every material a colour of its own, so that a pixel names
// the wall drawn there, and the wall picked through each pixel must be that wall, for the demo
// scene seen from several places and for a bent quad, whose split into triangles shows.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scene/ScenePicking.h"
#include "scene/SceneReader.h"
#include "scene/uScena.h"
#include "support/GLTestWindow.h"
#include "support/TestSupport.h"
#include "textures/Textures.h"
#include "window/GLBackend.h"

namespace {

constexpr int Width = 320, Height = 240;
constexpr int SampleStep = 7;  // pixels between the pixels compared

using Rgb = std::array<uint8_t, 3>;

// The colour of the i-th material: apart from black, the empty frame, and from one another.
Rgb ColourOf(std::size_t i) {
    return {uint8_t(40 + i % 6 * 40), uint8_t(40 + i / 6 % 6 * 40), uint8_t(40 + i / 36 * 40)};
}

uint32_t SolidTexture(Rgb c) {
    std::array<uint8_t, 16> pixels{};
    for (int i = 0; i < 4; ++i) {
        pixels[i * 4 + 0] = c[0], pixels[i * 4 + 1] = c[1], pixels[i * 4 + 2] = c[2];
        pixels[i * 4 + 3] = 255;
    }
    return MakeTexture(2, 2, GL_RGBA, pixels.data());
}

class PickingPixels : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gl_.Open(0, 0, Width, Height));
        SetFixedGLState();
        SetProjection(Width, Height);
    }

    // Every material opaque and of its own colour, and the scene's lists made.
    void Colour(TScene& scene) {
        std::size_t i = 0;
        for (TMaterial& material : scene.Materials) {
            material.Transparent = false;
            material.Texture = SolidTexture(ColourOf(i));
            colours_[&material] = ColourOf(i++);
        }
        CompileScene(scene);
    }

    // Draws the frame, then picks through every sampled pixel whose neighbours all have its
    // colour (an edge's pixels are the rasteriser's to give to one wall or the other); returns
    // how many of them showed a wall.
    int ExpectPicksShowThePixels(const TScene& scene, const TWalker& walker) {
        RenderFrame(walker, scene);
        glFinish();
        std::vector<uint8_t> frame(std::size_t(Width) * Height * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        // Rows from the top, as the window counts them.
        const auto pixel = [&](int x, int y) {
            const std::size_t at = (std::size_t(Height - 1 - y) * Width + std::size_t(x)) * 4;
            return Rgb{frame[at], frame[at + 1], frame[at + 2]};
        };
        int walls = 0, wrong = 0;
        for (int y = 1; y < Height - 1; y += SampleStep)
            for (int x = 1; x < Width - 1; x += SampleStep) {
                const Rgb shown = pixel(x, y);
                bool inside = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) inside &= pixel(x + dx, y + dy) == shown;
                if (!inside) continue;
                const std::optional<std::size_t> picked =
                    FirstWallOnSight(scene, SightThrough(x + 0.5, y + 0.5));
                const Rgb expected = picked ? colours_.at(scene.Walls[*picked].Material) : Rgb{};
                if (expected != shown && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": picked "
                                  << (picked ? scene.Walls[*picked].Name : "nothing");
                walls += picked.has_value();
            }
        return walls;
    }

    GLTestWindow gl_;
    std::map<const TMaterial*, Rgb> colours_;
};

TEST_F(PickingPixels, DemoSceneFromSeveralPlaces) {
    TScene scene;
    // No texture is read: the files need not be there.
    LoadScene(
        scene, std::string(TARVIK_TEST_SOURCE_DIR) + "/../assets/scene.tvk",
        [](const std::string&, uint32_t&) {}, [](const std::string&) { return true; });
    Colour(scene);
    const struct {
        const char* name;
        TVertex feet;
        double pitch, yaw;
    } places[] = {
        {"the start", {0, 0.15, 4}, 0, 0},
        {"the start, looking down", {0, 0.15, 4}, 25, 30},
        {"the start, looking up", {0, 0.15, 4}, -25, -40},
        {"the start, turned back", {0, 0.15, 4}, 5, 180},
        {"across the room", {1.5, 0.15, 1}, 10, 250},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        TWalker walker = WalkerAtStart(scene, 0);
        PlaceFeet(walker, place.feet);
        walker.UhelX = place.pitch;
        walker.UhelY = place.yaw;
        EXPECT_GT(ExpectPicksShowThePixels(scene, walker), 100) << "too few walls to prove much";
    }
}

// A quad with one corner pushed back, in front of a flat wall that its two possible splits put
// on either side of, in part: the pixels show which split the driver draws.
TEST_F(PickingPixels, BentQuadAsTheDriverSplitsIt) {
    TScene scene;
    const TMaterial& bent = scene.Materials.emplace_back();
    const TMaterial& flat = scene.Materials.emplace_back();
    AddWall(scene, {-1, 0, -3}, {1, 0, -3}, {1, 2, -4}, {-1, 2, -3}, &bent, "oBent");
    AddWall(scene, {-2, -1, -3.2}, {2, -1, -3.2}, {2, 3, -3.2}, {-2, 3, -3.2}, &flat, "oFlat");
    Colour(scene);
    TWalker walker = WalkerAtStart(scene, 0);
    PlaceFeet(walker, {0, 0, 2});
    walker.EyeHeight = 1;
    EXPECT_GT(ExpectPicksShowThePixels(scene, walker), 100);
}

}  // namespace
