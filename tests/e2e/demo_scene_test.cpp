// The demo scene walked by the motion rules: a start that can move, walls that stop, a curtain
// that lets through, a passage only crouching fits, a glass pane, a crate to jump onto.
#include <gtest/gtest.h>

#include "platform/KeyCodes.h"
#include "platform/Paths.h"
#include "scene/SceneReader.h"
#include "scene/Walker.h"
#include "window/WalkerInput.h"

namespace {

const std::string Assets = std::string(TARVIK_TEST_SOURCE_DIR) + "/../assets/";

struct Feet {
    double x, y, z;
};

class DemoScene : public testing::Test {
  protected:
    DemoScene() {
        SetExecutableFolder(Assets);  // the scene finds its textures beside the program
        LoadScene(scene, Assets + "scene.tvk", [](const std::string&, uint32_t&) {});
        SetExecutableFolder(previousFolder);
    }

    // Puts the feet somewhere, facing along the yaw, and lets them settle.
    void StandAt(double x, double y, double z, double yaw) {
        walker = WalkerAtStart(scene, 0);
        PlaceFeet(walker, {x, y, z});
        walker.UhelY = yaw;
        Frames(100);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) UpdateMotion(walker, scene, 10);
    }
    void Key(uint16_t key, bool down) {
        if (down) {
            WalkerKeyDown(walker, scene, key);
        } else {
            WalkerKeyUp(walker, key);
        }
    }
    Feet Where() const { return {-walker.PosX, -walker.PosY, -walker.PosZ}; }

    std::string previousFolder = ExecutableFolder();
    TScene scene;
    TWalker walker;
};

}  // namespace

TEST_F(DemoScene, EveryMaterialAndWallLoads) {
    ASSERT_EQ(scene.Materials.size(), 5u);  // a missing texture would drop its material
    EXPECT_TRUE(scene.Materials[3].Passable);
    EXPECT_TRUE(scene.Materials[4].Transparent);
    for (const TZed& wall : scene.Walls) {
        EXPECT_NE(wall.Material, nullptr) << wall.Name;
        EXPECT_NE(wall.Plane, PlaneNone) << wall.Name;
    }
}

TEST_F(DemoScene, TheStartSettlesOnTheFloorAndCanWalk) {
    StandAt(scene.StartPos.x, scene.StartPos.y, scene.StartPos.z, scene.StartYaw);
    EXPECT_GT(Where().y, 0.1);
    EXPECT_LE(Where().y, 0.1005);
    EXPECT_NEAR(Where().z, scene.StartPos.z, 1e-9);
}

TEST_F(DemoScene, ForwardGoesThroughTheCurtainAndStopsAtTheLowPassage) {
    StandAt(0, 0.15, 4, 0);
    Key(VK_NUMPAD5, true);
    Frames(100);
    EXPECT_GT(Where().z, -6 + 0.1);  // the wall over the passage stops a standing walker
    EXPECT_LE(Where().z, -6 + 0.3);

    Key(VK_NUMPAD0, true);  // crouched he fits under it into the far room
    Frames(30);
    EXPECT_LT(Where().z, -7.2);
    Key(VK_NUMPAD5, false);
    Key(VK_NUMPAD0, false);
    Frames(2);
    EXPECT_EQ(walker.EyeHeight, scene.StandHeight);
}

TEST_F(DemoScene, TheGlassPaneStopsTheWalker) {
    StandAt(3.5, 0.15, 0, 0);
    Key(VK_NUMPAD5, true);
    Frames(60);
    EXPECT_GT(Where().z, -2 + 0.1);
    EXPECT_LE(Where().z, -2 + 0.3);
}

TEST_F(DemoScene, TheCrateStopsAWalkerAndCarriesAJumper) {
    StandAt(-3.5, 0.15, 4, 0);
    Key(VK_NUMPAD5, true);
    Frames(60);
    EXPECT_GT(Where().z, 2 + 0.1);
    EXPECT_LE(Where().z, 2 + 0.3);

    // Jump first and step forward near the top: pushing on while the feet are still within
    // 0.1 of the crate's top cancels every step.
    Key(VK_NUMPAD5, false);
    Key(VK_DECIMAL, true);
    Frames(10);
    Key(VK_NUMPAD5, true);
    Frames(5);
    Key(VK_NUMPAD5, false);
    Frames(60);
    EXPECT_GT(Where().y, 0.5 + 0.1);  // standing on the crate's top
    EXPECT_LE(Where().y, 0.5 + 0.1005);
}
