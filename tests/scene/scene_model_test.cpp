// The scene model: plane classes, scaling, list order, material lookup, exhausted memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "scene/uScena.h"
#include "support/TestSupport.h"

// Exhausted memory is simulated by failing the next allocation of at least this many bytes.
// Disarmed, the replacement behaves as the standard one.
namespace {
// Zero means disarmed. Being thread_local, it makes only allocations of the arming thread fail.
thread_local std::size_t failNextAllocationFrom = 0;
}

void* operator new(std::size_t size) {
    if (failNextAllocationFrom != 0 && size >= failNextAllocationFrom) {
        // Disarmed before the throw, so exactly one allocation fails and the code that handles the
        // error can allocate again.
        failNextAllocationFrom = 0;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like exhausted memory, so a request for no bytes
    // asks for one.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Not inlined: the compiler would take free() after new for a mismatch.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may call this form when it knows the size. It must free in the same way, since the
// memory came from malloc.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

struct PlaneCase {
    const char* what;
    TVertex p1, p2, p3, p4;
    uint8_t plane;
};

// Where several coordinates are shared, z wins over y and y over x, so a single point counts as
// PlaneZ. Coordinates are compared exactly: an offset of 1e-12 in one corner is enough for
// PlaneNone.
TEST(SceneModel, ClassifiesPlaneByTheSharedCoordinateLaterMatchWinning) {
    const PlaneCase cases[] = {
        {"upright along x", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, PlaneZ},
        {"upright along z", {2, 0, 0}, {2, 0, 1}, {2, 1, 1}, {2, 1, 0}, PlaneX},
        {"floor", {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, PlaneY},
        {"slanted", {0, 0, 0}, {1, 1, 2}, {2, 3, 1}, {3, 2, 4}, PlaneNone},
        {"shares x and z", {5, 0, 7}, {5, 1, 7}, {5, 2, 7}, {5, 3, 7}, PlaneZ},
        {"shares x and y", {5, 3, 0}, {5, 3, 1}, {5, 3, 2}, {5, 3, 3}, PlaneY},
        {"one point", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, PlaneZ},
        {"last corner off the plane", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1e-12}, PlaneNone},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyPlane(c.p1, c.p2, c.p3, c.p4), c.plane) << c.what;
    }
}

TEST(SceneModel, AddWallScalesCornersAndClassifiesTheScaledWall) {
    TScene scene;
    scene.SceneScale = 2;
    TMaterial material;
    AddWall(scene, {1, 2, 3}, {1, 4, 3}, {1, 4, 5}, {1, 2, 5}, &material, "o1");
    // The unscaled corners of "o2" share no coordinate and would give PlaneNone. Scaled by 0 they
    // share all three, so the PlaneZ expected below shows that the class is taken after scaling.
    // The first wall keeps the scale it was added with.
    scene.SceneScale = 0;  // every corner collapses to the origin
    AddWall(scene, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}, nullptr, "o2");

    ASSERT_EQ(scene.Walls.size(), 2u);
    const TZed& wall = scene.Walls[0];
    EXPECT_EQ(wall.P1.x, 2);
    EXPECT_EQ(wall.P1.y, 4);
    EXPECT_EQ(wall.P1.z, 6);
    EXPECT_EQ(wall.P3.y, 8);
    EXPECT_EQ(wall.P3.z, 10);
    EXPECT_EQ(wall.Plane, PlaneX);
    // The wall holds the caller's pointer, not a copy, so a material must outlive the walls that
    // use it.
    EXPECT_EQ(wall.Material, &material);
    EXPECT_EQ(wall.Name, "o1");

    EXPECT_EQ(scene.Walls[1].P4.z, 0);
    EXPECT_EQ(scene.Walls[1].Plane, PlaneZ);
    EXPECT_EQ(scene.Walls[1].Material, nullptr);
}

class SceneModelFiles : public ::testing::Test {
  protected:
    ScopedTempDir dir;
    TScene scene;
    std::vector<std::string> loaded;
    // Records each call, checks that the material is already in the list, and names a texture.
    TextureLoader loader = [this](const std::string& fileName, uint32_t& texture) {
        loaded.push_back(fileName);
        // The material has to be appended before the loader runs; otherwise back() would see
        // another material or an empty list.
        EXPECT_EQ(scene.Materials.back().FileName, fileName);
        // The name is already recorded at this point, so the first texture is 101 and the second
        // 102.
        texture = static_cast<uint32_t>(100 + loaded.size());
    };
};

TEST_F(SceneModelFiles, AddMaterialAppendsOnlyExistingFilesInOrder) {
    const std::string a = dir.Write("a.bmp", "");
    const std::string b = dir.Write("b.bmp", "");
    // A folder with an image's name exists on disk but is no file, so it must be refused like a
    // missing one.
    std::filesystem::create_directories(dir.path() / "folder.bmp");

    EXPECT_FALSE(AddMaterial(scene, loader, dir.folder() + "missing.bmp", 1, false, 1, 1, false));
    EXPECT_FALSE(AddMaterial(scene, loader, dir.folder() + "folder.bmp", 1, false, 1, 1, false));
    EXPECT_TRUE(scene.Materials.empty());
    // A refused file must not reach the loader either, or a texture would be made that no material
    // owns.
    EXPECT_TRUE(loaded.empty());

    EXPECT_TRUE(AddMaterial(scene, loader, a, 7, true, 0.5, 2, false));
    EXPECT_TRUE(AddMaterial(scene, loader, b, -3, false, 1, 1, true));

    ASSERT_EQ(scene.Materials.size(), 2u);
    const TMaterial& first = scene.Materials[0];
    EXPECT_EQ(first.ID, 7);
    EXPECT_EQ(first.FileName, a);
    EXPECT_TRUE(first.Transparent);
    EXPECT_FALSE(first.Passable);
    EXPECT_EQ(first.TilesPerUnitW, 0.5);
    EXPECT_EQ(first.TilesPerUnitH, 2);
    EXPECT_EQ(first.Texture, 101u);
    EXPECT_EQ(first.DisplayList, 0u);
    EXPECT_EQ(scene.Materials[1].ID, -3);
    EXPECT_TRUE(scene.Materials[1].Passable);
    EXPECT_EQ(scene.Materials[1].Texture, 102u);
    EXPECT_EQ(loaded, (std::vector<std::string>{a, b}));
}

TEST_F(SceneModelFiles, MaterialWithoutTextureStaysWithTextureZero) {
    const std::string a = dir.Write("a.tga", "not an image");
    // This loader leaves the texture untouched. AddMaterial still returns true, because its result
    // tells whether the file exists, not whether an image was loaded.
    EXPECT_TRUE(AddMaterial(
        scene, [](const std::string&, uint32_t&) {}, a, 1, false, 1, 1, false));
    ASSERT_EQ(scene.Materials.size(), 1u);
    EXPECT_EQ(scene.Materials[0].Texture, 0u);
}

TEST(SceneModel, FindMaterialReturnsTheFirstOfDuplicateNumbers) {
    TScene scene;
    scene.Materials.emplace_back().ID = 1;
    scene.Materials.emplace_back().ID = 2;
    scene.Materials.emplace_back().ID = 1;

    // Materials 0 and 2 share the number 1; comparing addresses shows which of them was found.
    EXPECT_EQ(FindMaterial(scene, 1), &scene.Materials[0]);
    EXPECT_EQ(FindMaterial(scene, 2), &scene.Materials[1]);
    EXPECT_EQ(FindMaterial(scene, 3), nullptr);
    // Numbers beyond 32 bits never match by wrapping.
    EXPECT_EQ(FindMaterial(scene, (int64_t{1} << 32) + 1), nullptr);
    EXPECT_EQ(FindMaterial(scene, INT64_MIN), nullptr);
    EXPECT_EQ(FindMaterial(TScene{}, 0), nullptr);
}

TEST(SceneModel, WallThatCannotBeAllocatedIsReportedAndLeftOut) {
    MessageRecorder messages;
    TScene scene;
    // Built before the failure is armed, so that its own allocation succeeds.
    const std::string longName(1 << 20, 'k');

    // Storing the name takes at least 1048576 bytes, while smaller allocations on the way stay
    // below the limit and succeed.
    failNextAllocationFrom = longName.size();
    AddWall(scene, {}, {}, {}, {}, nullptr, longName);
    // Disarms the failure in case AddWall never made so large an allocation; otherwise it could
    // strike later in the test.
    failNextAllocationFrom = 0;
    AddWall(scene, {}, {}, {}, {}, nullptr, "o2");

    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text, "Out of memory");
    EXPECT_EQ(messages.calls[0].caption, "Došla paměť...");
    EXPECT_EQ(messages.calls[0].icon, MessageIcon::Error);
    // The failed wall must leave no half-filled entry behind, so "o2" is the only one.
    ASSERT_EQ(scene.Walls.size(), 1u);
    EXPECT_EQ(scene.Walls[0].Name, "o2");
}

}  // namespace
