// The base level's size rule and filter, without a context: the GL test holds the result to
// what gluBuild2DMipmaps makes; these pin the rule's edges and the filter's arithmetic.
#include <gtest/gtest.h>

#include "textures/BaseLevel.h"
#include "textures/TextureFixtures.h"

namespace {

TEST(BaseLevel, SidesGoToTheNearestPowerOfTwoByTheirFirstTwoBits) {
    const std::pair<int, int> cases[] = {{1, 1},     {2, 2},     {3, 4},     {5, 4},
                                         {6, 8},     {95, 64},   {96, 128},  {100, 128},
                                         {1024, 1024}, {1535, 1024}, {1536, 2048},
                                         {65535, 65536}};
    for (const auto& [side, power] : cases) EXPECT_EQ(NearestPowerOfTwo(side), power) << side;
}

TEST(BaseLevel, SidesOverTheLimitAreHalvedTogether) {
    struct Case {
        int width, height, max;
        TextureSize size;
    };
    const Case cases[] = {
        {100, 60, 2048, {128, 64}},
        {4096, 1024, 2048, {2048, 512}},  // the shape kept, not each side clamped
        {65535, 1, 16384, {16384, 1}},    // a side of 1 stays 1
        {3, 65535, 16384, {1, 16384}},    // 4 x 65536: both halved twice, the short side to 1
        {1, 1, 1, {1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BaseLevelSize(c.width, c.height, c.max), c.size) << c.width << " x " << c.height;
}

TEST(BaseLevel, FlatPicturesStayFlatAndHalvingRoundsItsMeans) {
    // A flat colour must come through any box exactly, though the weights are fractions.
    for (const auto& [width, height] : {std::pair{100, 60}, {7, 5}, {1, 100}, {300, 3}}) {
        TextureImage flat{width, height, 4, 4, {}};
        flat.pixels.assign(flat.RowStride() * std::size_t(height), 0);
        for (std::size_t i = 0; i < flat.pixels.size(); i += 4)
            flat.pixels[i] = 201, flat.pixels[i + 1] = 7, flat.pixels[i + 2] = 255,
            flat.pixels[i + 3] = 133;
        const TextureImage level = MakeBaseLevel(std::move(flat), 4096);
        for (std::size_t i = 0; i < level.pixels.size(); i += 4) {
            ASSERT_EQ((Rgba{level.pixels[i], level.pixels[i + 1], level.pixels[i + 2],
                            level.pixels[i + 3]}),
                      (Rgba{201, 7, 255, 133}))
                << width << " x " << height << " at byte " << i;
        }
    }
    // Exactly halved sides (a power of two over the limit) average 2 x 2 blocks, rounded.
    TextureImage block{2, 2, 3, 1, {}};
    block.pixels = {0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 2};  // bottom row first
    const TextureImage halved = MakeBaseLevel(std::move(block), 1);
    ASSERT_EQ(halved.pixels.size(), 3u);
    EXPECT_EQ(halved.pixels[0], 1);  // (0 + 1 + 1 + 0 + 2) / 4
    EXPECT_EQ(halved.pixels[2], 1);  // (0 + 1 + 1 + 2 + 2) / 4
}

TEST(BaseLevel, PowersOfTwoAndEmptyPicturesPassThroughUntouched) {
    TextureImage pot{8, 4, 3, 4, {}};
    pot.pixels.assign(pot.RowStride() * 4, 9);
    const uint8_t* before = pot.pixels.data();
    EXPECT_EQ(MakeBaseLevel(std::move(pot), 4096).pixels.data(), before) << "not copied";
    const TextureImage empty = MakeBaseLevel(TextureImage{0, 5, 3, 4, {}}, 4096);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 5);
}

}  // namespace
